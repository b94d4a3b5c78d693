// The command bridge between pages and the application, and the events the other way.
//
// Every frame of a page can reach the script-message handlers, and the handler learns nothing
// about the sender. So a call is accepted only when it carries this process's bridge key, which
// only the top frame's injected script knows, and only while the view shows an app page.
#include <jsc/jsc.h>

#include <algorithm>

#include "core/impl_access.hpp"
#include "framework/glib_ptr.hpp"
#include "framework/acl.hpp"
#include "framework/callback_guard.hpp"
#include "framework/log.hpp"
#include "framework/main_thread.hpp"
#include "linux/app_impl.hpp"

namespace framework {
namespace {

// Carries commands from page script to the application and events back. install_bridge fills in
// the script and injects it; its messages reach on_message, which checks them and hands an Invoke
// to App::dispatch. That asks the access list, then looks for a handler, whose answer returns
// through PendingReply as JSON text. In the other direction deliver_event calls __deliver in the
// page, but only for events counted in window.listeners. The listen and unlisten commands keep
// those counts, and note_document clears them when a new document says hello.
constexpr char handler_name[] = "fwbridge";

// The marker object and its API. Placeholders: @KEY@, @LABEL@, @GLOBAL@, @HANDLER@.
//
// The script runs before any page script, and a page script may replace any built-in later
// (String and Array methods, JSON, Promise, Map, Function.prototype.call). So every built-in
// used here is taken once now and called through the Reflect.apply taken now, and the key
// never enters a value that reaches page code: it is joined into the message text by plain
// string concatenation, after the page's arguments have been turned into JSON on their own.
constexpr char bridge_script[] = R"JS((function () {
  "use strict";
  var handlers = window.webkit && window.webkit.messageHandlers;
  var channel = handlers && handlers["@HANDLER@"];
  if (!channel || window["@GLOBAL@"]) return;
  var apply = Reflect.apply;
  var postMessage = channel.postMessage;
  var json = JSON;
  var stringify = JSON.stringify;
  var isWellFormed = String.prototype.isWellFormed;
  var NativePromise = Promise;
  var promiseReject = Promise.reject;
  var promiseResolve = Promise.resolve;
  var then = Promise.prototype.then;
  var mapSet = Map.prototype.set;
  var mapDelete = Map.prototype.delete;
  var mapForEach = Map.prototype.forEach;
  var consoleError = console.error;
  var logTo = console;
  var parse = JSON.parse;
  var key = "@KEY@";
  var listeners = new Map();
  var nextId = 1;
  function rejected(reason) { return apply(promiseReject, NativePromise, [reason]); }
  function later(promise, onOk, onError) { return apply(then, promise, onError ? [onOk, onError] : [onOk]); }
  // This document's name, sent with every call: a call of the page this one replaced can still
  // be on its way, and the shell must not take it for this page's.
  var words = new Uint32Array(4);
  crypto.getRandomValues(words);
  var doc = "";
  for (var i = 0; i < 4; i++) doc += (words[i] + 0x100000000).toString(16).slice(1);
  var sender = '{"key":"' + key + '","doc":"' + doc + '"';
  later(apply(postMessage, channel, [sender + ',"hello":true}']), function () {}, function () {});
  // A string with an unpaired surrogate has no UTF-8 form: it travels as a marker that the
  // shell's argument readers refuse with the usual argument error.
  function wellFormed(name, value) {
    return typeof value === "string" && !apply(isWellFormed, value, []) ? { "fw:unpaired-surrogate": true } : value;
  }
  function invoke(cmd, args) {
    if (typeof cmd !== "string") return rejected("command name must be a string");
    var text;
    try {
      var argsText = apply(stringify, json, [args === undefined ? {} : args, wellFormed]);
      text = sender + ',"cmd":' + apply(stringify, json, [cmd, wellFormed]) + ',"args":' +
             (typeof argsText === "string" ? argsText : "{}") + "}";
    } catch (e) {
      return rejected("arguments of " + cmd + " are not JSON: " + e);
    }
    return later(apply(postMessage, channel, [text]), function (reply) {
      // Answers come as JSON text: an object handed over as a value would lose its key order.
      var answer = apply(parse, json, [reply]);
      if (answer && answer.ok === true) return answer.value;
      throw answer && "error" in answer ? answer.error : "no answer";
    });
  }
  function listen(event, handler) {
    if (typeof handler !== "function") return rejected("listen needs a handler function");
    var id = nextId++;
    apply(mapSet, listeners, [id, { event: event, handler: handler }]);
    return later(invoke("plugin:event|listen", { event: event, handler: id }), function () {
      return function unlisten() {
        if (!apply(mapDelete, listeners, [id])) return apply(promiseResolve, NativePromise, []);
        return invoke("plugin:event|unlisten", { event: event, eventId: id });
      };
    }, function (error) {
      apply(mapDelete, listeners, [id]);
      throw error;
    });
  }
  function deliver(event, payload) {
    apply(mapForEach, listeners, [function (entry, id) {
      if (entry.event !== event) return;
      try { entry.handler({ event: event, id: id, payload: payload }); }
      catch (e) { apply(consoleError, logTo, [e]); }
    }]);
  }
  Object.defineProperty(window, "@GLOBAL@", {
    value: Object.freeze({ invoke: invoke, listen: listen, windowLabel: @LABEL@, __deliver: deliver }),
    enumerable: false, configurable: false, writable: false
  });
})();)JS";

// The search resumes behind the inserted text, so a replacement that contains the placeholder is
// not expanded again. With "ab" for @KEY@ in "x@KEY@y" the match is at 1 and the search goes on at
// 3. The searched text must not be empty, or the loop would not end.
std::string replace_all(std::string text, std::string_view what, std::string_view with) {
  for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + with.size()))
    text.replace(at, what.size(), with);
  return text;
}

// Collects the differences of all byte pairs before deciding, so the time taken does not tell
// where the first mismatch is. For "abc" and "abd" the last pair gives 0x63 ^ 0x64 = 0x07, and
// diff is no longer zero. Only a difference in length ends it early.
bool same_key(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  unsigned char diff = 0;
  for (std::size_t i = 0; i < a.size(); ++i) diff |= static_cast<unsigned char>(a[i] ^ b[i]);
  return diff == 0;
}

// Limits the script to the top frame of app pages and runs it before the page's own scripts. The
// frame limit matters for the bridge script, which contains the key. The content manager keeps its
// own reference to the script, so the local one is dropped here.
void add_script(WebKitUserContentManager* content, const std::string& source) {
  const std::string pattern = std::string(app_scheme) + "://" + app_host + "/*";
  const gchar* allow[] = {pattern.c_str(), nullptr};
  WebKitUserScript* script = webkit_user_script_new(source.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                                                    WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, allow, nullptr);
  webkit_user_content_manager_add_script(content, script);
  webkit_user_script_unref(script);
}

// Holds the WebKit reply until the answer is sent; always touched on the main thread.
struct PendingReply {
  WebKitScriptMessageReply* reply;
  g_object_ptr<JSCContext> context;
  // Takes references to both the reply and its script context, because a command may answer after
  // on_message has returned and WebKit has let go of its own. The destructor gives the reply back;
  // the smart pointer does so for the context.
  PendingReply(WebKitScriptMessageReply* r, JSCContext* c)
      : reply(webkit_script_message_reply_ref(r)), context(JSC_CONTEXT(g_object_ref(c))) {}
  ~PendingReply() { webkit_script_message_reply_unref(reply); }
  // Wraps the answer in the form that the script's invoke unpacks: {"ok":true,"value":5} resolves
  // the page's promise with 5, and {"ok":false,"error":"text"} rejects it with the text.
  void send(bool ok, const nlohmann::ordered_json& value) {
    nlohmann::ordered_json envelope = {{"ok", ok}, {ok ? "value" : "error", value}};
    // The replace handler puts a substitute character for bytes that are not valid UTF-8; the
    // default would throw here and the page would get no answer.
    const std::string text = envelope.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    // As text, parsed by the page: the value transport between the processes does not keep key order.
    g_object_ptr<JSCValue> answer(jsc_value_new_string(context.get(), text.c_str()));
    webkit_script_message_reply_return_value(reply, answer.get());
  }
};

void refuse(WebKitScriptMessageReply* reply, Window::Impl& window, const char* reason) {
  // The sender is not trusted with any detail; the log gets the reason, never the arguments.
  framework_logger()->warn("window {}: refused a bridge call: {}", window.config.label, reason);
  webkit_script_message_reply_return_error_message(reply, "refused");
}

}  // namespace

// Finds the handler for a call by its name, after the access list has been asked. Names that start
// with "plugin:" are looked up in the plugins alone; other names go to the registered commands
// first and then to the invoke handler. A name that nobody takes is rejected as not found, so the
// page's promise does not stay open.
void App::dispatch(Invoke& call) const {
  App::Impl& app = *impl_;
  const std::string& name = call.command;
  switch (app.context.acl.check(call.window, name)) {
    case Acl::Verdict::allowed:
      break;
    case Acl::Verdict::denied:
      call.reply.reject(command_not_allowed(name));
      return;
    // A name the access list does not know is refused only under refuse_unknown. Otherwise it goes
    // on to the lookup like an allowed one.
    case Acl::Verdict::unknown:
      if (app.context.acl.refuse_unknown) {
        call.reply.reject(command_not_found(name));
        return;
      }
      break;
  }
  try {
    if (name.starts_with("plugin:")) {
      // For "plugin:event|listen" the bar is at 12, so the plugin is the 5 characters from 7,
      // "event", and the command is everything from 13, "listen". Without a bar the name is
      // rejected below as not found.
      auto bar = name.find('|');
      if (bar != std::string::npos) {
        const std::string plugin = name.substr(7, bar - 7);
        const std::string command = name.substr(bar + 1);
        auto run = [&](std::vector<Plugin>& plugins) {
          for (auto& p : plugins) {
            // A plugin with the right name but without the command does not end the search, so
            // several plugins may share a name and divide the commands between them.
            if (p.name != plugin) continue;
            if (auto it = p.commands.find(command); it != p.commands.end()) {
              it->second(call);
              return true;
            }
          }
          return false;
        };
        // The framework's plugins are tried first, so an application plugin cannot take over a
        // command that the framework already provides under the same name.
        if (run(app.core_plugins) || run(app.plugins)) return;
      }
      call.reply.reject(command_not_found(name));
      return;
    }
    if (auto it = app.commands.find(name); it != app.commands.end()) {
      it->second.handler(call);
      // A main-thread command has to answer before it returns; if it did not, the page would wait
      // for good, so it is rejected here. Commands of another thread kind are not checked, since
      // their answer may still be on its way.
      if (it->second.thread == CommandThread::main && !call.reply.answered()) {
        framework_logger()->error("command {} returned without an answer", name);
        call.reply.reject("command " + name + " returned no answer");
      }
      return;
    }
    // The invoke handler returns false for a name it does not handle, and the call is then
    // rejected as not found.
    if (!app.invoke_handler || !app.invoke_handler(call)) call.reply.reject(command_not_found(name));
  } catch (const std::exception& e) {
    // The exception's text goes to the log only; the page learns just that the command failed.
    framework_logger()->error("command {} failed: {}", name, e.what());
    call.reply.reject("command " + name + " failed");
  }
}

namespace {

// What the bridge script makes: 32 hexadecimal digits.
bool document_name(const std::string& text) {
  // The script writes four random 32-bit words with eight digits each, which makes the 32. The
  // unsigned char parameter matters because isxdigit is undefined for negative values, which a
  // plain char above 127 can have.
  return text.size() == 32 && std::all_of(text.begin(), text.end(), [](unsigned char c) { return std::isxdigit(c); });
}

// The page the view shows starts over: what it listens to, and the app, learn of it once.
void note_document(Window::Impl& window, std::string document) {
  // A second hello from the same document changes nothing, so the listeners it has registered
  // since the first one stay counted.
  if (document == window.document) return;
  window.document = std::move(document);
  // Cleared before the notification below: the counts belong to the replaced page, and an event
  // sent by a page-load handler must not be delivered on their account.
  window.listeners.clear();
  PageLoad load{PageLoadEvent::new_document, "", window.document};
  // The load's address stays empty when there is no view or the view has no address yet.
  if (const gchar* uri = window.view ? webkit_web_view_get_uri(window.view) : nullptr) load.url = uri;
  detail::notify_page_load(window, load);
}

// Handles one message from a page. Each path refuses it, answers the hello, or leaves the reply to
// a PendingReply, and each returns TRUE, which tells WebKit that the reply is taken care of, now
// or later.
gboolean on_message(WebKitUserContentManager*, JSCValue* value, WebKitScriptMessageReply* reply, gpointer data) {
  auto& window = *static_cast<Window::Impl*>(data);
  App::Impl& app = *window.app;
  const gchar* uri = window.view ? webkit_web_view_get_uri(window.view) : nullptr;
  if (!uri || !detail::is_app_uri(uri)) {
    refuse(reply, window, "the page is not an app page");
    return TRUE;
  }
  if (!jsc_value_is_string(value)) {
    refuse(reply, window, "malformed message");
    return TRUE;
  }
  // With exceptions turned off, text that is not JSON gives a discarded value, which fails the
  // is_object test below. The temporary that owns the converted string lives until the parse is
  // done.
  nlohmann::json message = nlohmann::json::parse(g_free_ptr<gchar>(jsc_value_to_string(value)).get(), nullptr, false);
  if (!message.is_object() || !message.contains("key") || !message["key"].is_string()) {
    refuse(reply, window, "malformed message");
    return TRUE;
  }
  // Checked before the message has any effect: without the key, not even a hello gets through to
  // clear the window's listeners.
  if (!same_key(message["key"].get<std::string>(), app.bridge_key)) {
    refuse(reply, window, "wrong bridge key (not the page's top frame)");
    return TRUE;
  }
  if (!message.contains("doc") || !message["doc"].is_string() ||
      !document_name(message["doc"].get_ref<const std::string&>())) {
    refuse(reply, window, "malformed message");
    return TRUE;
  }
  std::string document = message["doc"].get<std::string>();
  // The presence of the field is enough; its value is not read. The hello is answered with null
  // and does not go through dispatch, so no access rule applies to it.
  if (message.contains("hello")) {
    note_document(window, std::move(document));
    g_object_ptr<JSCValue> none(jsc_value_new_null(jsc_value_get_context(value)));
    webkit_script_message_reply_return_value(reply, none.get());
    return TRUE;
  }
  if (!message.contains("cmd") || !message["cmd"].is_string()) {
    refuse(reply, window, "malformed message");
    return TRUE;
  }

  // Shared with the callback below, so the WebKit reply lives for as long as a copy of that
  // callback does.
  auto pending = std::make_shared<PendingReply>(reply, jsc_value_get_context(value));
  // Arguments that are missing or not an object, such as [1,2], become an empty object, so the
  // commands can look up fields by name. The label comes from the window that received the
  // message, not from the message, so a page cannot speak for another window. The document name
  // goes along so that listen and unlisten can recognise a call from a replaced page.
  Invoke call{
      message["cmd"].get<std::string>(),
      message.contains("args") && message["args"].is_object() ? message["args"] : nlohmann::json::object(),
      window.config.label,
      Reply(message["cmd"].get<std::string>(),
            [pending](bool ok, const nlohmann::ordered_json& answer) { pending->send(ok, answer); }),
      std::make_shared<App>(app.handle()),
      std::move(document),
  };
  call.app->dispatch(call);
  return TRUE;
}

// Accepts "sync/done-1" and refuses an empty name, "sync.done" and "sync done". The unsigned char
// parameter keeps isalnum defined for bytes above 127.
bool valid_event_name(const std::string& name) {
  return !name.empty() && std::all_of(name.begin(), name.end(), [](unsigned char c) {
    return std::isalnum(c) || c == '-' || c == '/' || c == ':' || c == '_';
  });
}

// ---- the framework's own commands ----

Result<std::string> event_arg(Invoke& call) {
  // An error from reading the argument is passed on as it is; the characters are checked only when
  // there is a name.
  auto event = call.arg<std::string>("event");
  if (!event) return event;
  if (!valid_event_name(*event))
    return make_error(ErrorKind::invalid_args,
                      invalid_args(call.command, "event", "event names may hold only letters, digits, -, /, : and _"));
  return event;
}

// A page that could emit the application's own events could forge what only the application
// may say (a link arrived, sync stopped).
Result<std::string> emitted_event_arg(Invoke& call) {
  // Only emit and emit_to read the name this way. listen uses event_arg, so a page may still
  // listen to a reserved event.
  auto event = event_arg(call);
  if (event && call.app->context().acl.reserved_events.contains(*event))
    return make_error(ErrorKind::not_allowed, "event " + *event + " may only be emitted by the application");
  return event;
}

// Keeps a count for each event name, not the single handlers, which the bridge script tracks by
// id. After two listens to "sync" the count is 2; one unlisten leaves 1 and the event still
// reaches the page, and the second removes the entry.
Plugin event_plugin() {
  Plugin p;
  p.name = "event";
  p.commands["listen"] = [](Invoke& call) {
    auto event = event_arg(call);
    if (!event) return call.reply.reject(event.error().message);
    auto handler = call.arg<std::int64_t>("handler");
    if (!handler) return call.reply.reject(handler.error().message);
    // A page that has been replaced listens to nothing.
    if (auto w = detail::impl_of(*call.app)->find_window(call.window); w && w->document == call.document)
      ++w->listeners[*event];
    // Answers with the id the page sent, also when the window is gone or shows another document
    // and nothing was counted.
    call.reply.resolve(*handler);
  };
  p.commands["unlisten"] = [](Invoke& call) {
    auto event = event_arg(call);
    if (!event) return call.reply.reject(event.error().message);
    if (auto w = detail::impl_of(*call.app)->find_window(call.window); w && w->document == call.document) {
      auto it = w->listeners.find(*event);
      // The entry is erased at zero because deliver_event asks only whether the name is present.
      // An unlisten without an entry changes nothing and still resolves.
      if (it != w->listeners.end() && --it->second <= 0) w->listeners.erase(it);
    }
    call.reply.resolve();
  };
  p.commands["emit"] = [](Invoke& call) {
    auto event = emitted_event_arg(call);
    if (!event) return call.reply.reject(event.error().message);
    // A missing payload is sent as null. value() needs an object, which on_message has made sure
    // of.
    call.app->emit_all(*event, call.args.value("payload", nlohmann::json()));
    call.reply.resolve();
  };
  p.commands["emit_to"] = [](Invoke& call) {
    auto event = emitted_event_arg(call);
    if (!event) return call.reply.reject(event.error().message);
    auto target = call.arg<std::string>("target");
    if (!target) return call.reply.reject(target.error().message);
    // Unlike emit_all above, sending to one target can report an error, and its message becomes
    // the page's rejection.
    if (auto sent = call.app->emit_to(*target, *event, call.args.value("payload", nlohmann::json())); !sent)
      return call.reply.reject(sent.error().message);
    call.reply.resolve();
  };
  return p;
}

constexpr char framework_version[] = "0.1.0";

Plugin app_plugin() {
  Plugin p;
  p.name = "app";
  p.commands["version"] = [](Invoke& call) { call.reply.resolve(call.app->context().package.version); };
  p.commands["name"] = [](Invoke& call) { call.reply.resolve(call.app->context().package.name); };
  p.commands["identifier"] = [](Invoke& call) { call.reply.resolve(call.app->context().identity.identifier); };
  p.commands["framework_version"] = [](Invoke& call) { call.reply.resolve(framework_version); };
  p.commands["bundle_type"] = [](Invoke& call) {
    const auto& type = call.app->context().bundle_type;
    // An empty bundle type reaches the page as null, not as an empty string.
    call.reply.resolve(type.empty() ? nlohmann::json() : nlohmann::json(type));
  };
  p.commands["supports_multiple_windows"] = [](Invoke& call) { call.reply.resolve(true); };
  return p;
}

// Window commands act on the calling window only; naming another window is refused.
template <typename F>
PluginCommand on_own_window(F&& body) {
  // The body is stored inside the returned command, because it runs long after this function has
  // returned. It must answer the call itself; the wrapper answers only when it refuses.
  return [body = std::forward<F>(body)](Invoke& call) {
    auto label = call.optional_arg<std::string>("label");
    if (!label) return call.reply.reject(label.error().message);
    // The label may be left out. For a call from window "main", no label and "main" both go on,
    // while "other" is rejected before the window is looked up.
    if (*label && **label != call.window)
      return call.reply.reject(invalid_args(call.command, "label", "a page may only operate its own window"));
    // The lookup uses the calling window's own label and is repeated for each call, so a window
    // that no longer exists gives a rejection.
    auto window = call.app->window(call.window);
    if (!window) return call.reply.reject("no window labelled " + call.window);
    body(call, *window);
  };
}

// Each inner list is a pair that begins with a string, so the JSON library builds an object such
// as {"height":600,"width":800} and not an array of arrays.
nlohmann::json size_json(Size s) { return {{"width", s.width}, {"height", s.height}}; }
nlohmann::json position_json(Position p) { return {{"x", p.x}, {"y", p.y}}; }

// Most queries ask the Window itself, while is_maximizable, is_minimizable, is_closable and
// is_always_on_top are answered from its configuration. Each command resolves at once with what it
// read.
Plugin window_plugin() {
  Plugin p;
  p.name = "window";
  // Hiding acts on the calling window whatever label the page names.
  p.commands["hide"] = [](Invoke& call) {
    auto window = call.app->window(call.window);
    if (!window) return call.reply.reject("no window labelled " + call.window);
    window->hide();
    call.reply.resolve();
  };
  p.commands["start_dragging"] = on_own_window([](Invoke& call, Window& w) {
    w.start_dragging();
    call.reply.resolve();
  });
  p.commands["internal_toggle_maximize"] = on_own_window([](Invoke& call, Window& w) {
    // Where the configuration forbids it the window stays as it is, but the call still resolves,
    // so the page sees no error.
    if (w.config().resizable && w.config().maximizable) w.toggle_maximize();
    call.reply.resolve();
  });
  p.commands["is_visible"] = on_own_window([](Invoke& call, Window& w) { call.reply.resolve(w.is_visible()); });
  p.commands["is_focused"] = on_own_window([](Invoke& call, Window& w) { call.reply.resolve(w.is_focused()); });
  p.commands["is_maximized"] = on_own_window([](Invoke& call, Window& w) { call.reply.resolve(w.is_maximized()); });
  p.commands["is_minimized"] = on_own_window([](Invoke& call, Window& w) { call.reply.resolve(w.is_minimized()); });
  p.commands["is_fullscreen"] = on_own_window([](Invoke& call, Window& w) { call.reply.resolve(w.is_fullscreen()); });
  p.commands["is_decorated"] = on_own_window([](Invoke& call, Window& w) { call.reply.resolve(w.is_decorated()); });
  p.commands["is_resizable"] = on_own_window([](Invoke& call, Window& w) { call.reply.resolve(w.is_resizable()); });
  p.commands["is_maximizable"] =
      on_own_window([](Invoke& call, Window& w) { call.reply.resolve(w.config().maximizable); });
  p.commands["is_minimizable"] =
      on_own_window([](Invoke& call, Window& w) { call.reply.resolve(w.config().minimizable); });
  p.commands["is_closable"] = on_own_window([](Invoke& call, Window& w) { call.reply.resolve(w.config().closable); });
  p.commands["is_always_on_top"] =
      on_own_window([](Invoke& call, Window& w) { call.reply.resolve(w.config().always_on_top); });
  p.commands["inner_size"] =
      on_own_window([](Invoke& call, Window& w) { call.reply.resolve(size_json(w.inner_size())); });
  p.commands["outer_size"] =
      on_own_window([](Invoke& call, Window& w) { call.reply.resolve(size_json(w.outer_size())); });
  p.commands["outer_position"] =
      on_own_window([](Invoke& call, Window& w) { call.reply.resolve(position_json(w.outer_position())); });
  p.commands["scale_factor"] = on_own_window([](Invoke& call, Window& w) { call.reply.resolve(w.scale_factor()); });
  p.commands["title"] = on_own_window([](Invoke& call, Window& w) { call.reply.resolve(w.title()); });
  // Not bound to the calling window: it takes no label and lists those of all the application's
  // windows.
  p.commands["get_all_windows"] = [](Invoke& call) {
    nlohmann::json labels = nlohmann::json::array();
    for (auto& w : call.app->windows()) labels.push_back(w.label());
    call.reply.resolve(labels);
  };
  return p;
}

}  // namespace

namespace detail {

// Needs the bridge key, the window's label and its content manager to be set, and has to run
// before the first page load, since the script is injected when a document starts. The window's
// address becomes the callback data, so the window must stay where it is while messages can
// arrive.
void install_bridge(App::Impl& app, Window::Impl& window) {
  std::string script = replace_all(bridge_script, "@KEY@", app.bridge_key);
  script = replace_all(script, "@GLOBAL@", bridge_global);
  script = replace_all(script, "@HANDLER@", handler_name);
  // Dumping the label as JSON adds the quotes and escapes that a script literal needs: main
  // becomes "main". It is filled in last, so a label that itself contains @KEY@ is left as text
  // and does not receive the key.
  script = replace_all(script, "@LABEL@", nlohmann::json(window.config.label).dump());
  // Added ahead of the plugins' scripts, which therefore start after the bridge object has been
  // set up.
  add_script(window.content, script);
  for (const auto& plugin : app.plugins)
    for (const auto& source : plugin.init_scripts) add_script(window.content, source);

  webkit_user_content_manager_register_script_message_handler_with_reply(window.content, handler_name, nullptr);
  // The part after the two colons is the signal's detail; it limits the callback to messages sent
  // to this handler.
  const std::string signal = std::string("script-message-with-reply-received::") + handler_name;
  g_signal_connect(window.content, signal.c_str(), G_CALLBACK((guarded_callback<on_message, TRUE, "a bridge message">)),
                   &window);
}

// Runs the page's __deliver for one event and does nothing when the view is missing or the page
// has no listener for that name, so unheard events cost no script run.
void deliver_event(Window::Impl& window, const std::string& event, const nlohmann::ordered_json& payload) {
  if (!window.view || !window.listeners.contains(event)) return;
  const auto dump = [](const nlohmann::ordered_json& v) {
    return v.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
  };
  // JSON text is also a valid script expression, so both arguments can be pasted in: event "sync"
  // with payload {"n":1} ends in .__deliver("sync", {"n":1}); and the test before the && makes the
  // script do nothing in a document without the bridge object.
  const std::string script = std::string("window.") + bridge_global + " && window." + bridge_global + ".__deliver(" +
                             dump(event) + ", " + dump(payload) + ");";
  // No callback is given, so the call does not wait for the page, and a failure of the script is
  // not reported back.
  webkit_web_view_evaluate_javascript(window.view, script.c_str(), gssize(script.size()), nullptr, nullptr, nullptr,
                                      nullptr, nullptr);
}

// The handlers hold no state of their own; they find the application and the window through the
// Invoke, so each call of this function can build a fresh set.
std::vector<Plugin> core_plugins() { return {event_plugin(), app_plugin(), window_plugin()}; }

}  // namespace detail
}  // namespace framework
