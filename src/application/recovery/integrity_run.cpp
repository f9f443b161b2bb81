/*
 * Sums, writes and parses the two count records of an integrity run. The same key tables drive
 * write_json and read_counts, so stored texts round-trip member for member. Parsing is
 * all-or-nothing: it returns a zeroed record when the text is unreadable, not an object, or lacks
 * any key.
 */
#include "application/recovery/integrity_run.h"

#include <array>
#include <utility>

#include "infrastructure/json/plain_reader.h"

namespace lumapost {
namespace {

// Reads every key of `keys` as an unsigned count; any missing or mistyped key gives none.
template <std::size_t N>
bool read_counts(const std::string& text, const std::array<const char*, N>& keys, std::array<std::uint64_t, N>& out) {
  // Unreadable text becomes an empty Value, which then fails the object test instead of raising an
  // error.
  const json::Value doc = json::read_json(text).value_or(json::Value());
  if (!doc.is_object()) return false;
  for (std::size_t i = 0; i < N; ++i) {
    const auto it = doc.find(keys[i]);
    // A key that is absent or not an unsigned number rejects the whole text, even after earlier
    // keys were filled. Keys beyond the listed ones are ignored.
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

// Sum of the five restored counts; record_integrity_run stores it as recovered_total.
std::uint64_t RecoveryCountsDto::total() const {
  return account_states + campaign_recipients + durable_jobs + import_sessions + backup_records;
}

// Sum of the three attention counts. A run is healthy only when this is 0 and the WAL checkpoint
// was not busy.
std::uint64_t RecoveryAttentionDto::total() const {
  return ambiguous_campaign_recipients + failed_jobs + disconnected_accounts;
}

void write_json(json::JsonWriter& w, const RecoveryCountsDto& c) {
  w.begin_object()
      .key(kCountKeys[0]).value(c.account_states)
      .key(kCountKeys[1]).value(c.campaign_recipients)
      .key(kCountKeys[2]).value(c.durable_jobs)
      .key(kCountKeys[3]).value(c.import_sessions)
      .key(kCountKeys[4]).value(c.backup_records)
      .end_object();
}

void write_json(json::JsonWriter& w, const RecoveryAttentionDto& c) {
  w.begin_object()
      .key(kAttentionKeys[0]).value(c.ambiguous_campaign_recipients)
      .key(kAttentionKeys[1]).value(c.failed_jobs)
      .key(kAttentionKeys[2]).value(c.disconnected_accounts)
      .end_object();
}

RecoveryCountsDto parse_recovery_counts(const std::string& text) {
  std::array<std::uint64_t, 5> v{};
  // Any failure returns an all-zero record, discarding the counts already read into v.
  if (!read_counts(text, kCountKeys, v)) return {};
  return {v[0], v[1], v[2], v[3], v[4]};
}

RecoveryAttentionDto parse_recovery_attention(const std::string& text) {
  std::array<std::uint64_t, 3> v{};
  if (!read_counts(text, kAttentionKeys, v)) return {};
  return {v[0], v[1], v[2]};
}

}  // namespace lumapost
