#pragma once
// Everything an application is built from: identity, window definitions, embedded files,
// response policy and permissions. Made once, handed to AppBuilder::build(), read-only after.
#include <nlohmann/json.hpp>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "framework/acl.hpp"
#include "framework/assets.hpp"
#include "framework/trusted_certificate.hpp"
#include "framework/window.hpp"

namespace framework {

struct Identity {
  std::string product_name;  // display name
  std::string binary_name;
  std::string version;     // the package version, "major.minor.patch"
  std::string identifier;  // reverse-DNS id: unique-instance name, base of data folders
};

struct PackageInfo {
  std::string name;
  std::string version;
  std::string authors;
  std::string description;
  std::string package_name;
};

// Straight RGBA pixels, rows top to bottom, 4 bytes a pixel.
struct WindowIcon {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> rgba;
};

struct Context {
  Identity identity;
  PackageInfo package;
  std::vector<WindowConfig> windows;
  AssetTable assets;
  // Sent as the Content-Security-Policy header of every HTML response; empty sends none.
  std::string content_security_policy;
  Acl acl;
  // The permission manifests the table was resolved from, as published: [[key, manifest], …].
  nlohmann::json permission_manifests = nlohmann::json::array();
  // Settings handed to components, by component name (e.g. "updater").
  nlohmann::json components = nlohmann::json::object();
  std::vector<std::string> bundle_icons;
  std::optional<WindowIcon> default_window_icon;
  // Certificates the web views accept beyond the system's trust, each for its one host. One that
  // cannot be read is logged when the web context is made, and nothing is trusted for its host.
  std::vector<TrustedCertificate> trusted_certificates;
  // How this copy was installed, as answered to pages ("deb", "appimage", …; empty: none).
  std::string bundle_type;
};

// Decodes a PNG image (e.g. an embedded icon) into straight RGBA.
Result<WindowIcon> decode_png(const unsigned char* data, std::size_t size);

}  // namespace framework
