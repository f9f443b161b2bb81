/*
 * Builds and parses the `campaign_send` job's payload, whose only used member is campaignId, and
 * formats per-attempt idempotency keys; the reader accepts what the writer produces for any
 * non-empty id.
 */
#include "application/campaigns/send_job.h"

#include "infrastructure/json/plain_reader.h"
#include "infrastructure/json/json_writer.h"

namespace lumapost::campaigns {

std::string campaign_send_payload_json(std::string_view campaign_id) {
  json::JsonWriter w;
  w.begin_object().key("campaignId").value(campaign_id).end_object();
  return std::move(w).take();
}

Result<std::string> read_campaign_send_payload(std::string_view payload_json) {
  // Unparseable text becomes an empty Value, which is not an object and so falls through to the
  // queue error.
  const auto payload = json::read_json(payload_json).value_or(json::Value());
  if (payload.is_object()) {
    const auto member = payload.find("campaignId");
    if (member != payload.end() && member->is_string() && !member->get_ref<const std::string&>().empty()) {
      return member->get<std::string>();
    }
  }
  return fail(AppError::queue("campaign job payload has no campaign id"));
}

std::string campaign_attempt_idempotency_key(std::string_view recipient_id, std::int64_t attempt_number) {
  return std::string("campaign:").append(recipient_id).append(":").append(std::to_string(attempt_number));
}

}  // namespace lumapost::campaigns
