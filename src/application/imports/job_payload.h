// The payload of a `contact_import` job: {"sessionId":"..."} or ["..."], read strictly in the
// JSON reader's words with the position (" at line L column C"): other members are skipped,
// `sessionId` must appear once ("missing field `sessionId`", "duplicate field `sessionId`") as a
// string, and only white space may follow. The text itself is judged by the job runner.
//
// Thread-safety: pure functions.
#pragma once

#include <expected>
#include <string>
#include <string_view>

namespace lumapost::imports {

struct ImportJobPayload {
  std::string session_id;
};

[[nodiscard]] std::expected<ImportJobPayload, std::string> parse_import_job_payload(std::string_view text);

}  // namespace lumapost::imports
