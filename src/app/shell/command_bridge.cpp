/*
 * Wires the page's command channel to a CommandRunner. install_command_bridge injects a
 * document-start script that exposes a frozen invoke function, and routes the lumapost handler's
 * messages to on_message. on_message parses each posted call and hands the name and raw args text
 * to the runner. When the runner answers on its own thread, the reply is posted back to the main
 * thread and returned to the page as bridge_envelope text, which the script unwraps into the
 * Promise result.
 */
#include "app/shell/command_bridge.h"

#include "app/shell/main_thread.h"
#include "commands/raw_member.h"
#include "infrastructure/json/plain_reader.h"
#include "infrastructure/json/json_writer.h"

namespace lumapost {
namespace {

constexpr const char* kHandlerName = "lumapost";

// Runs before the page's own scripts. The reply travels as JSON text and is unwrapped here, since
// the native reply can reject only with a plain message.
constexpr const char* kBridgeScript = R"js((() => {
  const handler = window.webkit.messageHandlers.lumapost;
  const invoke = (name, args) =>
    handler
      .postMessage(JSON.stringify({ name: String(name), args: args === undefined ? {} : args }))
      .then((text) => {
        const reply = JSON.parse(text);
        if (reply.ok) return reply.value;
        throw reply.value;
      });
  Object.defineProperty(window, "__LUMAPOST__", {
    value: Object.freeze({ invoke }),
    writable: false,
    configurable: false,
  });
})();)js";

// Quotes the message as a JSON string literal, so it can stand as the value of an envelope whose
// ok is false.
std::string dispatch_failure(std::string_view text) {
  std::string out;
  json::append_json_string(out, text);
  return out;
}

void reply_with(WebKitScriptMessageReply* reply, JSCContext* context, const std::string& envelope) {
  JSCValue* value = jsc_value_new_string(context, envelope.c_str());
  webkit_script_message_reply_return_value(reply, value);
  g_object_unref(value);
}

gboolean on_message(WebKitUserContentManager*, JSCValue* message, WebKitScriptMessageReply* reply, gpointer data) {
  auto* runner = static_cast<CommandRunner*>(data);
  JSCContext* context = jsc_value_get_context(message);
  std::string name, args;
  if (jsc_value_is_string(message)) {
    char* text = jsc_value_to_string(message);
    // Unparseable text becomes an empty Value, which fails the object test and so ends in the
    // malformed-call reply.
    const auto call = json::read_json(text).value_or(json::Value());
    if (call.is_object() && call.contains("name") && call["name"].is_string()) {
      name = call["name"].get<std::string>();
      // The arguments go on as the text they came as: writing a tree out again recurses once
      // per level, which a deeply nested value would turn into a stack overflow.
      args = std::string(raw_member_text(text, "args").value_or("{}"));
    }
    g_free(text);
  }
  // An empty name also covers a non-string message and a call whose name is the empty string.
  if (name.empty()) {
    reply_with(reply, context,
               bridge_envelope({InvokeReply::Kind::kDispatchFailure, dispatch_failure("malformed command call")}));
    return TRUE;
  }
  // The reply and context are held across the hop to the runner thread and back; the main-thread
  // task drops both references after answering.
  webkit_script_message_reply_ref(reply);  // a boxed type, not a GObject
  g_object_ref(context);
  runner->post(std::move(name), std::move(args), [reply, context](InvokeReply result) {
    post_to_main_thread([reply, context, envelope = bridge_envelope(result)] {
      reply_with(reply, context, envelope);
      g_object_unref(context);
      webkit_script_message_reply_unref(reply);
    });
  });
  return TRUE;
}

}  // namespace

// Only kResult gives ok true; a command error and a dispatch failure both reject the page's
// Promise. For example, kResult with "42" gives {"ok":true,"value":42}.
std::string bridge_envelope(const InvokeReply& reply) {
  if (!json::is_json(reply.json)) {
    return R"({"ok":false,"value":)" + dispatch_failure("the command answered with malformed JSON") + "}";
  }
  const bool ok = reply.kind == InvokeReply::Kind::kResult;
  return std::string(R"({"ok":)") + (ok ? "true" : "false") + R"(,"value":)" + reply.json + "}";
}

void install_command_bridge(WebKitUserContentManager* manager, CommandRunner* runner) {
  WebKitUserScript* script = webkit_user_script_new(kBridgeScript, WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                                                    WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr);
  webkit_user_content_manager_add_script(manager, script);
  webkit_user_script_unref(script);
  // The signal detail "lumapost" matches kHandlerName, so only that handler's messages reach
  // on_message.
  g_signal_connect(manager, "script-message-with-reply-received::lumapost", G_CALLBACK(on_message), runner);
  webkit_user_content_manager_register_script_message_handler_with_reply(manager, kHandlerName, nullptr);
}

}  // namespace lumapost
