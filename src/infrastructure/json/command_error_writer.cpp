// command_error_json is declared beside CommandError so that callers need no JSON header; it is
// written here so that every JSON text of the program comes from one writer.
#include "domain/app_error.h"
#include "infrastructure/json/json_writer.h"

namespace lumapost {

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
