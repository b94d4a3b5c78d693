// Loaded into the web processes of automated runs only (test builds). On the UI process's message
// it runs a full, synchronous collection of the script heap, so that a memory benchmark can read
// the process without its garbage (a page cannot ask for one), and answers with the heap's
// figures after it.
#include <JavaScriptCore/JavaScript.h>
#include <webkit2/webkit-web-extension.h>

#include <string>
#include <vector>

// Exported by the engine's library, but declared only in its private headers.
extern "C" void JSSynchronousGarbageCollectForDebugging(JSContextRef context);
extern "C" JSObjectRef JSGetMemoryUsageStatistics(JSContextRef context);
namespace WTF {
void releaseFastMallocFreeMemory();
}

namespace {

constexpr char collect_message[] = "framework.collect-garbage";
constexpr char collected_message[] = "framework.collected-garbage";
// The process's live pages. It runs one script engine for all of them, so any page's context
// reaches the whole heap.
std::vector<WebKitWebPage*> pages;

void on_page_gone(gpointer, GObject* page) { std::erase(pages, reinterpret_cast<WebKitWebPage*>(page)); }

void on_page_created(WebKitWebExtension*, WebKitWebPage* page, gpointer) {
  pages.push_back(page);
  g_object_weak_ref(G_OBJECT(page), on_page_gone, nullptr);
}

std::string heap_figures(JSContextRef context) {
  JSStringRef text = JSValueCreateJSONString(context, JSGetMemoryUsageStatistics(context), 0, nullptr);
  if (!text) return "{}";
  std::string out(JSStringGetMaximumUTF8CStringSize(text), '\0');
  out.resize(JSStringGetUTF8CString(text, out.data(), out.size()) - 1);
  JSStringRelease(text);
  return out;
}

gboolean on_message(WebKitWebExtension* extension, WebKitUserMessage* message, gpointer) {
  if (g_strcmp0(webkit_user_message_get_name(message), collect_message) != 0) return FALSE;
  if (pages.empty()) return TRUE;
  G_GNUC_BEGIN_IGNORE_DEPRECATIONS
  JSGlobalContextRef context =
      webkit_frame_get_javascript_global_context(webkit_web_page_get_main_frame(pages.front()));
  G_GNUC_END_IGNORE_DEPRECATIONS
  if (!context) return TRUE;
  JSSynchronousGarbageCollectForDebugging(context);
  // What the collection freed goes back to the system now, not at the allocator's next scavenge.
  WTF::releaseFastMallocFreeMemory();
  webkit_web_extension_send_message_to_context(
      extension, webkit_user_message_new(collected_message, g_variant_new_string(heap_figures(context).c_str())),
      nullptr, nullptr, nullptr);
  return TRUE;
}

}  // namespace

extern "C" G_MODULE_EXPORT void webkit_web_extension_initialize(WebKitWebExtension* extension) {
  g_signal_connect(extension, "page-created", G_CALLBACK(on_page_created), nullptr);
  g_signal_connect(extension, "user-message-received", G_CALLBACK(on_message), nullptr);
}
