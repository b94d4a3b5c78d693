#include "framework/scheme_registration.hpp"

#include <glib.h>

#include <algorithm>
#include <cctype>
#include <memory>

#include "framework/desktop_entry.hpp"

namespace framework::scheme_registration {
namespace {

// RFC 3986 scheme: a letter, then letters, digits, "+", "-", "."; kept to lower case here.
bool valid_scheme(const std::string& scheme) {
  if (scheme.empty() || !std::islower(static_cast<unsigned char>(scheme.front()))) return false;
  return std::all_of(scheme.begin(), scheme.end(), [](unsigned char c) {
    return std::islower(c) || std::isdigit(c) || c == '+' || c == '-' || c == '.';
  });
}

bool valid_app_name(const std::string& name) {
  return !name.empty() && name.front() != '.' && std::all_of(name.begin(), name.end(), [](unsigned char c) {
    return std::isalnum(c) || c == '-' || c == '_' || c == '.';
  });
}

// Runs a program by argument vector (never through a shell) and waits for it.
Result<void> run(const std::vector<std::string>& argv) {
  std::vector<char*> raw;
  for (const auto& a : argv) raw.push_back(const_cast<char*>(a.c_str()));
  raw.push_back(nullptr);
  gchar* out = nullptr;
  gchar* err = nullptr;
  gint status = 0;
  GError* error = nullptr;
  gboolean ok = g_spawn_sync(nullptr, raw.data(), nullptr, G_SPAWN_DEFAULT, nullptr, nullptr, &out, &err, &status,
                             &error);
  std::unique_ptr<gchar, decltype(&g_free)> out_guard(out, g_free), err_guard(err, g_free);
  if (!ok) {
    std::string text = error ? error->message : "unknown error";
    if (error) g_error_free(error);
    return make_error(ErrorKind::failed, "could not run " + argv.front() + ": " + text);
  }
  if (!g_spawn_check_wait_status(status, &error)) {
    std::string text = error ? error->message : "failed";
    if (error) g_error_free(error);
    std::string detail = err ? std::string(err) : std::string();
    while (!detail.empty() && std::isspace(static_cast<unsigned char>(detail.back()))) detail.pop_back();
    return make_error(ErrorKind::failed, argv.front() + " " + argv[1] + " failed: " + text + (detail.empty() ? "" : " (" + detail + ")"));
  }
  return {};
}

}  // namespace

std::string entry_file_name(const std::string& app_name) { return app_name + "-url-handler.desktop"; }

std::filesystem::path entry_path(const std::string& app_name) {
  return desktop_entry::data_home() / "applications" / entry_file_name(app_name);
}

Result<std::string> entry_text(const Options& options) {
  if (!valid_app_name(options.app_name)) return make_error(ErrorKind::invalid_args, "unusable application name \"" + options.app_name + "\"");
  if (!options.executable.is_absolute()) return make_error(ErrorKind::invalid_args, "the program path must be absolute");
  if (options.schemes.empty()) return make_error(ErrorKind::invalid_args, "no URL scheme to register");
  std::string mime_types;
  for (const auto& scheme : options.schemes) {
    if (!valid_scheme(scheme)) return make_error(ErrorKind::invalid_args, "unusable URL scheme \"" + scheme + "\"");
    mime_types += "x-scheme-handler/" + scheme + ";";
  }
  // %u: the launcher passes the link as one argument, so it never meets a shell.
  auto exec = desktop_entry::exec_line(options.executable, {}, "%u");
  if (!exec) return make_error(ErrorKind::invalid_args, "the program path holds a line break");
  std::string text = desktop_entry::hidden_application_entry(options.display_name, *exec);
  text += "MimeType=" + mime_types + "\n";
  return text;
}

Result<void> register_schemes(const Options& options) {
  auto text = entry_text(options);
  if (!text) return text.error();
  if (auto error = desktop_entry::write_file_atomically(entry_path(options.app_name), *text)) return make_error(ErrorKind::io, *error);
  gchar* found = g_find_program_in_path("xdg-mime");
  if (!found) return make_error(ErrorKind::not_found, "xdg-mime is not installed (package xdg-utils)");
  std::string xdg_mime = found;
  g_free(found);
  for (const auto& scheme : options.schemes) {
    auto done = run({xdg_mime, "default", entry_file_name(options.app_name), "x-scheme-handler/" + scheme});
    if (!done) return done;
  }
  return {};
}

}  // namespace framework::scheme_registration
