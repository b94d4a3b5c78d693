// The app protocol: the embedded files, served to the web views over the app scheme.
#include <libsoup/soup.h>

#include "framework/callback_guard.hpp"
#include "framework/glib_ptr.hpp"
#include "framework/log.hpp"
#include "linux/app_impl.hpp"

namespace framework {
namespace {

// Answers page requests for the app scheme from the embedded assets. install_app_protocol creates
// the web context, with its data and cache folders under the application's own, and registers the
// scheme on it. A request then enters serve_or_fail, which runs serve and, when that throws,
// answers with an error before passing the exception on to the callback guard. The App::Impl
// pointer travels as plain callback data, so it must stay valid while requests can arrive.
void fail(WebKitURISchemeRequest* request, const std::string& message) {
  g_error_ptr error(g_error_new_literal(G_IO_ERROR, G_IO_ERROR_NOT_FOUND, message.c_str()));
  webkit_uri_scheme_request_finish_error(request, error.get());
}

void serve(WebKitURISchemeRequest* request, gpointer data) {
  auto& app = *static_cast<App::Impl*>(data);
  const gchar* uri = webkit_uri_scheme_request_get_uri(request);
  if (!uri || !detail::is_app_uri(uri)) return fail(request, "not an address of this app");

  g_free_ptr<gchar> decoded(g_uri_unescape_string(webkit_uri_scheme_request_get_path(request), nullptr));
  // Unescaping gives null for a broken escape such as %zz; the lookup then runs with an empty
  // path.
  std::string path = decoded ? decoded.get() : "";
  // Tested after unescaping, so %2e%2e is caught like two literal dots. A name such as a..b is
  // refused as well.
  if (path.find("..") != std::string::npos) return fail(request, "not found");

  auto resolved = app.context.assets.resolve(path);
  if (!resolved) return fail(request, "not found");
  auto body = read_file(*resolved->file);
  if (!body) {
    framework_logger()->error("{}", body.error().message);
    return fail(request, "unreadable");
  }

  const std::string_view mime = mime_type_for(resolved->path);
  const std::size_t length = body->size();
  // The bytes point into this heap string without copying it, and the free function deletes it
  // when the last reference, the stream's included, is gone. The length is read above because the
  // move may leave body empty.
  auto* owned = new std::string(std::move(*body));
  g_bytes_ptr bytes(g_bytes_new_with_free_func(
      owned->data(), length, [](gpointer p) { delete static_cast<std::string*>(p); }, owned));
  g_object_ptr<GInputStream> stream(g_memory_input_stream_new_from_bytes(bytes.get()));
  g_object_ptr<WebKitURISchemeResponse> response(webkit_uri_scheme_response_new(stream.get(), gint64(length)));
  webkit_uri_scheme_response_set_status(response.get(), 200, "OK");
  webkit_uri_scheme_response_set_content_type(response.get(), std::string(mime).c_str());

  SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
  soup_message_headers_append(headers, "Content-Type", std::string(mime).c_str());
  soup_message_headers_append(headers, "Cache-Control", "no-cache");
  soup_message_headers_append(headers, "X-Content-Type-Options", "nosniff");
  // The comparison is exact, so the policy goes out only with files whose type is this bare
  // string, and not with scripts or images.
  if (mime == "text/html" && !app.context.content_security_policy.empty())
    soup_message_headers_append(headers, "Content-Security-Policy", app.context.content_security_policy.c_str());
  webkit_uri_scheme_response_set_http_headers(response.get(), headers);  // takes ownership

  webkit_uri_scheme_request_finish_with_response(request, response.get());
}

// A request that the server could not finish still gets an answer, so the page does not wait.
void serve_or_fail(WebKitURISchemeRequest* request, gpointer data) {
  try {
    serve(request, data);
  } catch (...) {
    fail(request, "unreadable");
    throw;
  }
}

}  // namespace

namespace detail {

void install_app_protocol(App::Impl& app) {
  App handle = app.handle();
  const std::string data = handle.data_dir() + "/webview";
  const std::string cache = handle.cache_dir() + "/webview";
  g_object_ptr<WebKitWebsiteDataManager> manager(webkit_website_data_manager_new(
      "base-data-directory", data.c_str(), "base-cache-directory", cache.c_str(), nullptr));
  // Comes before the steps below because the scheme and automation attach to this context.
  app.web_context = webkit_web_context_new_with_website_data_manager(manager.get());
  webkit_web_context_set_cache_model(app.web_context, WEBKIT_CACHE_MODEL_DOCUMENT_VIEWER);

  webkit_web_context_register_uri_scheme(app.web_context, app_scheme,
                                         guarded_callback<serve_or_fail, 0, "serving an app file">, &app, nullptr);
  WebKitSecurityManager* security = webkit_web_context_get_security_manager(app.web_context);
  webkit_security_manager_register_uri_scheme_as_secure(security, app_scheme);
  webkit_security_manager_register_uri_scheme_as_cors_enabled(security, app_scheme);
  // (not registered as local: local schemes may not fetch their own resources)
  trust_certificates(app);
  enable_automation(app);
}

}  // namespace detail
}  // namespace framework
