// Desktop notifications through libnotify. Showing one is a D-Bus round trip to the notification
// service, so it runs on the blocking pool and answers the page from there.
#include <libnotify/notify.h>

#include <mutex>

#include "framework/glib_ptr.hpp"
#include "framework/app.hpp"
#include "framework/core_commands.hpp"
#include "framework/log.hpp"
#include "framework/notification.hpp"
#include "framework/runtime.hpp"

namespace framework {
namespace {

// Tasks on the blocking pool can arrive here together, so the check and notify_init run under one
// lock. The first successful call fixes the application name for the process, and later calls stop
// at notify_is_initted() without looking at theirs. After a failed notify_init the next call tries
// again.
bool ensure_initialised(const std::string& app_name) {
  static std::mutex mutex;
  std::lock_guard lock(mutex);
  return notify_is_initted() || notify_init(app_name.c_str());
}

// The options object of notify: {title, body?}; title is required.
struct NotifyOptions {
  std::string title;
  std::string body;
};

// Checks run from the outside in: the argument exists, it is an object, title is a text. An empty
// title passes, since the type is tested and not the length.
Result<NotifyOptions> notify_options(Invoke& call) {
  auto options = call.arg<nlohmann::json>("options");
  if (!options) return std::move(options).error();
  if (!options->is_object())
    return make_error(ErrorKind::invalid_args,
                      invalid_args(call.command, "options", "invalid type: expected an object"));
  auto title = options->find("title");
  if (title == options->end() || !title->is_string())
    return make_error(ErrorKind::invalid_args,
                      invalid_args(call.command, "options", "a notification needs a title text"));
  NotifyOptions result{title->get<std::string>(), {}};
  // A null body counts as absent and leaves result.body empty, while {"title": "Hi", "body": 5} is
  // refused and not converted.
  if (auto body = options->find("body"); body != options->end() && !body->is_null()) {
    if (!body->is_string())
      return make_error(ErrorKind::invalid_args, invalid_args(call.command, "options", "the body must be a text"));
    result.body = body->get<std::string>();
  }
  return result;
}

}  // namespace

Result<void> show_notification(const std::string& app_name, const std::string& title, const std::string& body) {
  if (!ensure_initialised(app_name)) return make_error(ErrorKind::unavailable, "notifications could not be set up");
  // An empty body goes to libnotify as null, meaning no body at all. note owns the reference that
  // notify_notification_new returns and drops it on return, also when showing fails.
  g_object_ptr<NotifyNotification> note(
      notify_notification_new(title.c_str(), body.empty() ? nullptr : body.c_str(), nullptr));
  g_error_ptr error;
  if (!notify_notification_show(note.get(), out(error)))
    return make_error(ErrorKind::failed, "could not show the notification: " + message_of(error));
  return ok();
}

Plugin notification_plugin() {
  Plugin plugin;
  plugin.name = "notification";
  plugin.commands["is_permission_granted"] = [](Invoke& call) { call.reply.resolve(true); };
  plugin.commands["request_permission"] = [](Invoke& call) { call.reply.resolve("granted"); };
  plugin.commands["notify"] = [](Invoke& call) {
    auto options = notify_options(call);
    if (!options) return call.reply.reject(options.error().message);
    // The name is copied here because the task captures values and nothing of call, so it does not
    // depend on call outliving this handler. options is moved into the task, so it must not be
    // read after the post.
    const std::string app_name = call.app->context().package.name;
    call.app->runtime().post_blocking([reply = call.reply, app_name, options = std::move(*options)] {
      // Exactly one of reject and resolve runs, and both only after the service has answered, so
      // the page learns the real outcome.
      if (auto shown = show_notification(app_name, options.title, options.body); !shown) {
        framework_logger()->warn("{}", shown.error().message);
        return reply.reject(shown.error().message);
      }
      reply.resolve();
    });
  };
  return plugin;
}

}  // namespace framework
