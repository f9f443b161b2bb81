#include "application/recovery/integrity_run.h"

#include <array>
#include <utility>

namespace lumapost {
namespace {

using Json = nlohmann::ordered_json;

// Reads every key of `keys` as an unsigned count; any missing or mistyped key gives none.
template <std::size_t N>
bool read_counts(const std::string& text, const std::array<const char*, N>& keys, std::array<std::uint64_t, N>& out) {
  const Json doc = Json::parse(text, nullptr, /*allow_exceptions=*/false);
  if (!doc.is_object()) return false;
  for (std::size_t i = 0; i < N; ++i) {
    const auto it = doc.find(keys[i]);
    if (it == doc.end() || !it->is_number_unsigned()) return false;
    out[i] = it->template get<std::uint64_t>();
  }
  return true;
}

constexpr std::array<const char*, 5> kCountKeys{"accountStates", "campaignRecipients", "durableJobs",
                                                "importSessions", "backupRecords"};
constexpr std::array<const char*, 3> kAttentionKeys{"ambiguousCampaignRecipients", "failedJobs",
                                                    "disconnectedAccounts"};

}  // namespace

std::uint64_t RecoveryCountsDto::total() const {
  return account_states + campaign_recipients + durable_jobs + import_sessions + backup_records;
}

std::uint64_t RecoveryAttentionDto::total() const {
  return ambiguous_campaign_recipients + failed_jobs + disconnected_accounts;
}

Json recovery_counts_json(const RecoveryCountsDto& c) {
  return {{kCountKeys[0], c.account_states},
          {kCountKeys[1], c.campaign_recipients},
          {kCountKeys[2], c.durable_jobs},
          {kCountKeys[3], c.import_sessions},
          {kCountKeys[4], c.backup_records}};
}

Json recovery_attention_json(const RecoveryAttentionDto& c) {
  return {{kAttentionKeys[0], c.ambiguous_campaign_recipients},
          {kAttentionKeys[1], c.failed_jobs},
          {kAttentionKeys[2], c.disconnected_accounts}};
}

RecoveryCountsDto parse_recovery_counts(const std::string& text) {
  std::array<std::uint64_t, 5> v{};
  if (!read_counts(text, kCountKeys, v)) return {};
  return {v[0], v[1], v[2], v[3], v[4]};
}

RecoveryAttentionDto parse_recovery_attention(const std::string& text) {
  std::array<std::uint64_t, 3> v{};
  if (!read_counts(text, kAttentionKeys, v)) return {};
  return {v[0], v[1], v[2]};
}

Json integrity_run_json(const IntegrityRun& run) {
  return {{"id", run.id},
          {"trigger", run.trigger},
          {"status", run.status},
          {"checkedAt", run.checked_at},
          {"database", nlohmann::ordered_json::parse(database_health_json(run.database))},
          {"walBusy", run.wal_busy},
          {"walLogFrames", run.wal_log_frames},
          {"walCheckpointedFrames", run.wal_checkpointed_frames},
          {"recovered", recovery_counts_json(run.recovered)},
          {"attention", recovery_attention_json(run.attention)}};
}

}  // namespace lumapost
