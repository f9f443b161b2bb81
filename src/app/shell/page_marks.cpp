/*
 * With test hooks built in and LUMAPOST_TEST_PRINT_PAGE_MARKS set to exactly "1", this installs a
 * script that watches the page's performance marks and posts each one as "NAME MS" to a script
 * message handler. on_mark then prints each message. Builds without the hooks, and runs without
 * the variable, leave the page unchanged.
 */
#include "app/shell/page_marks.h"

#ifdef LUMAPOST_TEST_HOOKS
#include <cstdio>
#include <cstdlib>
#include <string_view>
#endif

namespace lumapost {

#ifdef LUMAPOST_TEST_HOOKS
namespace {

// This name must match both the handler the script posts to and the signal detail connected below,
// or no mark arrives.
constexpr const char* kHandlerName = "lumapostMarks";

// Runs before the page's own scripts, so that no mark is missed.
constexpr const char* kMarksScript = R"js((() => {
  const handler = window.webkit.messageHandlers.lumapostMarks;
  new PerformanceObserver((list) => {
    for (const entry of list.getEntries()) handler.postMessage(`${entry.name} ${Math.round(entry.startTime)}`);
  }).observe({ entryTypes: ["mark"] });
})();)js";

void on_mark(WebKitUserContentManager*, WebKitJavascriptResult* result, gpointer) {
  JSCValue* value = webkit_javascript_result_get_js_value(result);
  // Anything the page posts that is not a string is dropped without output.
  if (!jsc_value_is_string(value)) return;
  char* text = jsc_value_to_string(value);
  // Unbuffered as far as the reader is concerned: a benchmark times the line's arrival.
  std::printf("Lumapost page mark %s\n", text);
  std::fflush(stdout);
  g_free(text);
}

}  // namespace

void install_page_marks_report(WebKitUserContentManager* manager) {
  const char* wanted = std::getenv("LUMAPOST_TEST_PRINT_PAGE_MARKS");
  // Only the exact value "1" enables the report; an unset variable, "0" or "true" all return here.
  if (wanted == nullptr || std::string_view(wanted) != "1") return;
  WebKitUserScript* script = webkit_user_script_new(kMarksScript, WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                                                    WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr);
  webkit_user_content_manager_add_script(manager, script);
  webkit_user_script_unref(script);
  // The detail after "::" must equal kHandlerName for on_mark to receive this handler's messages.
  g_signal_connect(manager, "script-message-received::lumapostMarks", G_CALLBACK(on_mark), nullptr);
  webkit_user_content_manager_register_script_message_handler(manager, kHandlerName);
}
#else
void install_page_marks_report(WebKitUserContentManager*) {}
#endif

}  // namespace lumapost
