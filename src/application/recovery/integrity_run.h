// IntegrityRun: one integrity and recovery run as stored in `integrity_runs` and as sent across
// the command boundary (written by commands/core/core_json.h), with its two count records.
//
// Thread-safety: plain values.
#pragma once

#include <cstdint>
#include <string>

#include "infrastructure/database/integrity.h"
#include "infrastructure/json/json_writer.h"

namespace lumapost {

// What one run put back into a safe state.
struct RecoveryCountsDto {
  std::uint64_t account_states = 0;
  std::uint64_t campaign_recipients = 0;
  std::uint64_t durable_jobs = 0;
  std::uint64_t import_sessions = 0;
  std::uint64_t backup_records = 0;

  std::uint64_t total() const;
  bool operator==(const RecoveryCountsDto&) const = default;
};

// What the user should look at; counts everything in the tables, not only this run's changes.
struct RecoveryAttentionDto {
  std::uint64_t ambiguous_campaign_recipients = 0;
  std::uint64_t failed_jobs = 0;
  std::uint64_t disconnected_accounts = 0;

  std::uint64_t total() const;
  bool operator==(const RecoveryAttentionDto&) const = default;
};

struct IntegrityRun {
  std::string id;       // UUID version 7
  std::string trigger;  // "startup" or "manual"
  std::string status;   // "healthy" or "attention_required": the verdict of the whole run
  std::int64_t checked_at = 0;
  DatabaseHealth database;  // the closing check
  std::int64_t wal_busy = 0;
  std::int64_t wal_log_frames = 0;
  std::int64_t wal_checkpointed_frames = 0;
  RecoveryCountsDto recovered;
  RecoveryAttentionDto attention;

  bool operator==(const IntegrityRun&) const = default;
};

// The count records as stored in their columns and as written inside a command reply, members
// in declared order ({"accountStates",...} and {"ambiguousCampaignRecipients",...}).
void write_json(json::JsonWriter& w, const RecoveryCountsDto& counts);
void write_json(json::JsonWriter& w, const RecoveryAttentionDto& counts);
// The stored column texts; a text that is not the full object reads as all zeros.
RecoveryCountsDto parse_recovery_counts(const std::string& text);
RecoveryAttentionDto parse_recovery_attention(const std::string& text);

}  // namespace lumapost
