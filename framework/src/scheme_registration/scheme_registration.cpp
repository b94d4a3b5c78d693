/*
 * Makes the desktop send links of given URL schemes to a program. register_schemes builds a
 * desktop entry with entry_text, writes it, and then runs xdg-mime for one scheme after another.
 * run_next starts a process and on_run_finished takes its result, and the two pass a single
 * Registration back and forth until the list is done or a run fails. The entry must be on disk
 * before the first run, because the runs refer to it by file name. Later results arrive through
 * the main loop.
 */
#include "framework/scheme_registration.hpp"

#include <gio/gio.h>

#include <algorithm>
#include <cctype>
#include <functional>
#include <memory>

#include "framework/callback_guard.hpp"
#include "framework/desktop_entry.hpp"
#include "framework/glib_ptr.hpp"

namespace framework::scheme_registration {
namespace {

// RFC 3986 scheme: a letter, then letters, digits, "+", "-", "."; kept to lower case here.
bool valid_scheme(const std::string& scheme) {
  // The front test covers the first character, and the scan below then admits digits and signs.
  // "web+app" passes; "2app" and "App" do not.
  if (scheme.empty() || !std::islower(static_cast<unsigned char>(scheme.front()))) return false;
  return std::all_of(scheme.begin(), scheme.end(), [](unsigned char c) {
    return std::islower(c) || std::isdigit(c) || c == '+' || c == '-' || c == '.';
  });
}

// The name becomes part of a file name, so "/" and spaces are refused, and a leading dot is too,
// which rules out hidden files and "..".
bool valid_app_name(const std::string& name) {
  return !name.empty() && name.front() != '.' && std::all_of(name.begin(), name.end(), [](unsigned char c) {
    return std::isalnum(c) || c == '-' || c == '_' || c == '.';
  });
}

// One registration in flight: xdg-mime runs once per scheme, one after the other, each by argument
// vector (never through a shell) and without blocking the main loop.
struct Registration {
  std::vector<std::vector<std::string>> runs;
  // Index of the next run to start. It is advanced before the process starts, so while one is
  // running its own entry is at next - 1.
  std::size_t next = 0;
  // Called once with the outcome: at the end of the list, or at the first failure, after which the
  // remaining schemes are not tried.
  std::function<void(Result<void>)> done;
};

void run_next(std::unique_ptr<Registration> registration);

// Two failures are told apart: the communication with the process failing, and the process itself
// ending badly. argv needs at least two entries, since the second message quotes argv[1].
Result<void> finished_run(GSubprocess* process, GAsyncResult* result, const std::vector<std::string>& argv) {
  g_free_ptr<gchar> err;
  g_error_ptr error;
  gboolean ok = g_subprocess_communicate_utf8_finish(process, result, nullptr, out(err), out(error));
  if (!ok) return make_error(ErrorKind::failed, "could not run " + argv.front() + ": " + message_of(error));
  if (!g_spawn_check_wait_status(g_subprocess_get_status(process), out(error))) {
    const std::string text = message_of(error, "failed");
    // The helper's own error output is added in brackets, without the line break such output
    // usually ends in.
    std::string detail = err ? std::string(err.get()) : std::string();
    while (!detail.empty() && std::isspace(static_cast<unsigned char>(detail.back()))) detail.pop_back();
    return make_error(ErrorKind::failed,
                      argv.front() + " " + argv[1] + " failed: " + text + (detail.empty() ? "" : " (" + detail + ")"));
  }
  return {};
}

// Takes back ownership of the Registration that run_next released into the callback data, so it is
// freed here unless it is passed on to the next run.
void on_run_finished(GObject* source, GAsyncResult* result, gpointer data) {
  std::unique_ptr<Registration> registration(static_cast<Registration*>(data));
  // The process was handed over with the call; it is released here whatever the callback does.
  g_object_ptr<GObject> process(source);
  guarded("scheme registration helper finished", [&] {
    auto done = finished_run(G_SUBPROCESS(source), result, registration->runs[registration->next - 1]);
    if (!done) {
      registration->done(std::move(done));
      return;
    }
    run_next(std::move(registration));
  });
}

// Takes ownership of the registration and either finishes it or starts exactly one process. With
// two schemes it is entered three times: next is 0, then 1, then 2, which equals the size and
// reports success.
void run_next(std::unique_ptr<Registration> registration) {
  if (registration->next == registration->runs.size()) {
    registration->done({});
    return;
  }
  const auto& argv = registration->runs[registration->next++];
  // raw borrows the texts of argv, which live in the registration, and ends in a null pointer
  // because g_subprocess_newv finds the end of the vector by it.
  std::vector<const char*> raw;
  for (const auto& a : argv) raw.push_back(a.c_str());
  raw.push_back(nullptr);
  g_error_ptr error;
  GSubprocess* process = g_subprocess_newv(
      raw.data(), GSubprocessFlags(G_SUBPROCESS_FLAGS_STDOUT_SILENCE | G_SUBPROCESS_FLAGS_STDERR_PIPE), out(error));
  if (!process) {
    registration->done(make_error(ErrorKind::failed, "could not run " + argv.front() + ": " + message_of(error)));
    return;
  }
  // From here the pending call owns both the process and the registration. Nothing may touch
  // registration or argv after this line.
  g_subprocess_communicate_utf8_async(process, nullptr, nullptr, on_run_finished, registration.release());
}

}  // namespace

std::string entry_file_name(const std::string& app_name) { return app_name + "-url-handler.desktop"; }

std::filesystem::path entry_path(const std::string& app_name) {
  return desktop_entry::data_home() / "applications" / entry_file_name(app_name);
}

// Checks every option before building the text, so register_schemes writes nothing to disk for bad
// input.
Result<std::string> entry_text(const Options& options) {
  if (!valid_app_name(options.app_name))
    return make_error(ErrorKind::invalid_args, "unusable application name \"" + options.app_name + "\"");
  if (!options.executable.is_absolute())
    return make_error(ErrorKind::invalid_args, "the program path must be absolute");
  if (options.schemes.empty()) return make_error(ErrorKind::invalid_args, "no URL scheme to register");
  std::string mime_types;
  // Each scheme adds one entry closed by a semicolon: "foo" and "bar" give
  // "x-scheme-handler/foo;x-scheme-handler/bar;".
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

// A returned error means done is not called. An empty result means the outcome comes through done,
// which can happen before this returns if the first process cannot be started.
Result<void> register_schemes(const Options& options, std::function<void(Result<void>)> done) {
  auto text = entry_text(options);
  if (!text) return text.error();
  if (auto error = desktop_entry::write_file_atomically(entry_path(options.app_name), *text))
    return make_error(ErrorKind::io, *error);
  // The search comes after the write, so when xdg-mime is missing the desktop entry stays on disk
  // although an error is returned.
  g_free_ptr<gchar> found(g_find_program_in_path("xdg-mime"));
  if (!found) return make_error(ErrorKind::not_found, "xdg-mime is not installed (package xdg-utils)");
  auto registration = std::make_unique<Registration>();
  for (const auto& scheme : options.schemes)
    registration->runs.push_back(
        {found.get(), "default", entry_file_name(options.app_name), "x-scheme-handler/" + scheme});
  registration->done = std::move(done);
  run_next(std::move(registration));
  return {};
}

}  // namespace framework::scheme_registration
