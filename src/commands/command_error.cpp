/*
 * Converts an AppError into the channel's coded failure reply and writes that reply as compact
 * JSON text. A failing command's error goes through the first function, and its result is then
 * passed to the second.
 */
#include "commands/command_error.h"

#include "infrastructure/json/json_writer.h"

namespace lumapost {

CommandError command_error_from_app_error(AppError error) {
  const ErrorKind kind = error.kind();
  // The code, message key and retryability are all looked up from the error's kind alone. The
  // detail starts empty and is filled in only on the next line.
  CommandError out{error_kind_code(kind), error_kind_message_key(kind), error_kind_retryable(kind), std::nullopt};
  if (error_kind_detail_safe(kind)) out.detail_safe = error.detail();
  return out;
}

std::string command_error_json(const CommandError& error) {
  json::JsonWriter w;
  w.begin_object()
      .key("code").value(error.code)
      .key("messageKey").value(error.message_key)
      .key("retryable").value(error.retryable)
      .key("detailSafe").value(error.detail_safe)
      .end_object();
  return std::move(w).take();
}

}  // namespace lumapost
