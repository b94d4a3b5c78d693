/*
 * Hands an address to the desktop's default handler and offers that to pages as a plugin command.
 * The command reads its argument, refuses a chosen program, passes the address through the access
 * scope and then calls open_url. open_url applies its own scheme and control-character checks, so
 * other callers get them too. The first failure ends the command with its message.
 */
#include "framework/opener.hpp"

#include <gio/gio.h>

#include <algorithm>
#include <cctype>

#include "framework/acl.hpp"
#include "framework/app.hpp"
#include "framework/core_commands.hpp"
#include "framework/glib_ptr.hpp"

namespace framework {

Result<void> open_url(const std::string& url) {
  // Re-checked here whatever the caller did: only web, mail and telephone addresses leave the app.
  g_free_ptr<gchar> scheme(g_uri_parse_scheme(url.c_str()));
  std::string lowered = scheme ? scheme.get() : "";
  std::transform(lowered.begin(), lowered.end(), lowered.begin(),
                 [](unsigned char c) { return char(std::tolower(c)); });
  if (lowered != "http" && lowered != "https" && lowered != "mailto" && lowered != "tel")
    return make_error(ErrorKind::not_allowed, "only http, https, mailto and tel addresses can be opened");
  if (std::any_of(url.begin(), url.end(), [](unsigned char c) { return c < 0x20 || c == 0x7f; }))
    return make_error(ErrorKind::invalid, "the address holds control characters");
  g_error_ptr error;
  // The call returns once the handler has been launched or the launch has failed; success says
  // nothing about what the handler then does with the address.
  if (!g_app_info_launch_default_for_uri(url.c_str(), nullptr, out(error)))
    return make_error(ErrorKind::failed, "could not open the address: " + message_of(error));
  return ok();
}

Plugin opener_plugin() {
  Plugin plugin;
  plugin.name = "opener";
  plugin.commands["open_url"] = [](Invoke& call) {
    auto url = call.arg<std::string>("url");
    if (!url) return call.reply.reject(url.error().message);
    // Pages never choose the program: an address opens in the user's default handler or not at all.
    if (auto with = call.args.find("with"); with != call.args.end() && !with->is_null())
      return call.reply.reject(invalid_args(call.command, "with", "opening with a chosen program is not allowed"));
    // target is the parsed form that was checked against the scope. Opening it, and not the page's
    // own text, keeps the checked address and the opened one the same.
    auto target = url_to_open(call.app->context().acl, "opener", *url);
    if (!target) return call.reply.reject(target.error().message);
    if (auto opened = open_url(*target); !opened) return call.reply.reject(opened.error().message);
    call.reply.resolve();
  };
  return plugin;
}

}  // namespace framework
