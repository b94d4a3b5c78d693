/*
 * Assembles the application context from the embedded tables. context_from reads app.json, fills
 * identity, windows, bundle and package data, takes over the web assets, and applies the security
 * settings once those are in place. Bad configuration ends the work with an error, while an icon
 * that cannot be loaded only costs a warning.
 */
#include "lib/context.hpp"

#include <nlohmann/json.hpp>

#include <cstdlib>

#include "lib/embedded.hpp"
#include "lib/log.hpp"
#include "lib/security.hpp"
#include "shell/bundle_type.hpp"

namespace pellory::lib {
namespace {

using framework::make_error;

framework::Result<nlohmann::json> read_json(const framework::AssetTable& table, std::string_view path) {
  const framework::EmbeddedFile* file = table.find(path);
  if (!file) return make_error(framework::ErrorKind::config, "the built-in configuration has no " + std::string(path));
  auto text = framework::read_file(*file);
  if (!text) return std::move(text).error();
  // The false argument turns exceptions off: bad input gives a discarded value, which becomes an
  // ordinary error below.
  auto value = nlohmann::json::parse(*text, nullptr, false);
  if (value.is_discarded()) return make_error(framework::ErrorKind::config, std::string(path) + " is not valid JSON");
  return value;
}

std::string text_at(const nlohmann::json& object, const char* key) {
  // On a null value find returns end(), so an absent section reads as empty strings, just as an
  // absent key or a value of another type does.
  auto it = object.find(key);
  return it != object.end() && it->is_string() ? it->get<std::string>() : std::string();
}

}  // namespace

framework::Result<framework::Context> context_from(const framework::AssetTable& config,
                                                   const framework::AssetTable& icons, framework::AssetTable web) {
  auto app = read_json(config, "app.json");
  if (!app) return std::move(app).error();
  framework::Context context;

  // On this non-const object, operator[] adds a null entry for an absent key. Without "identity"
  // all four texts are therefore empty, and the identifier check below reports it.
  const auto& identity = (*app)["identity"];
  context.identity = {text_at(identity, "productName"), text_at(identity, "mainBinaryName"),
                      text_at(identity, "version"), text_at(identity, "identifier")};
  if (context.identity.identifier.empty())
    return make_error(framework::ErrorKind::config, "the configuration names no identifier");

  // An absent "windows" is null and iterates zero times, giving a context without windows; one
  // definition that does not parse fails the whole context.
  for (const auto& definition : (*app)["windows"]) {
    auto window = framework::parse_window_config(definition);
    if (!window) return std::move(window).error();
    context.windows.push_back(std::move(*window));
  }

  if (auto it = app->find("bundle"); it != app->end() && it->contains("icon"))
    for (const auto& icon : (*it)["icon"]) context.bundle_icons.push_back(icon.get<std::string>());
  if (auto it = app->find("components"); it != app->end()) context.components = *it;

  const auto& package = (*app)["package"];
  context.package = {text_at(package, "name"), text_at(package, "version"), text_at(package, "authors"),
                     text_at(package, "description"), text_at(package, "packageName")};

  // `web` is passed by value and moved, so the context takes the table over.
  context.assets = std::move(web);
  context.bundle_type = std::string(shell::bundle_type_name(shell::bundle_type()));

  // The icon is the one part that may fail at run time; the program goes on without it.
  const framework::EmbeddedFile* icon = icons.find("128x128.png");
  // An absent icon is turned into the same kind of result as a failed decode, so one branch below
  // handles both.
  auto decoded =
      icon ? framework::decode_png(icon->data, icon->size)
           : framework::Result<framework::WindowIcon>(make_error(framework::ErrorKind::missing, "no 128x128.png"));
  if (decoded)
    context.default_window_icon = std::move(*decoded);
  else
    logger()->warn("failed to load the default window icon from the application icon resource: {}",
                   decoded.error().message);

  // Runs after the windows and assets are filled in, as it receives the context itself; a failure
  // here yields no context at all.
  if (auto secured = apply_security(context, config); !secured) return std::move(secured).error();
#ifdef PELLORY_TEST_BUILD
  // Test builds only: the local stand-in's live broker serves a certificate it makes at each start
  // and writes to this file; it is accepted for the loopback address alone.
  if (const char* file = std::getenv(test_broker_certificate_variable); file && *file)
    context.trusted_certificates.push_back({file, "127.0.0.1"});
#endif
  return context;
}

framework::Result<framework::Context> generate_context() {
  return context_from(generated::config_files(), generated::icon_files(), generated::web_assets());
}

}  // namespace pellory::lib
