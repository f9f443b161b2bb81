// A migrated in-memory database with one account, and helpers that insert a campaign with its
// `campaign_send` job and snapshot recipients directly, as finalisation would have left them.
//
// Thread-safety: single-threaded tests only.
#pragma once

#include <cstdint>
#include <string>

#include <gtest/gtest.h>

#include "support/migrated_db_test.h"
#include "support/seed_rows.h"

namespace lumapost::testing {

struct CampaignRowSpec {
  std::string status = "running";
  bool recurs = false;
  std::int64_t interval = 1;
  std::string unit = "NULL";       // SQL: NULL or a quoted unit
  std::string month_day = "NULL";  // SQL
  std::string delivery_mode = "session_text";
  std::string message_body = "Hello";
};

class CampaignRunRows : public MigratedDbTest {
 protected:
  CampaignRunRows() { exec(seed_account_sql("account-1")); }

  // Campaign `id` with job "job-<id>" ('running', one attempt made).
  void add_campaign(const std::string& id, const CampaignRowSpec& spec = {}) {
    exec("INSERT INTO jobs (id, workspace_id, job_type, status, payload_json, attempt_count, max_attempts, lease_owner, "
         "lease_until, created_at, updated_at) VALUES ('job-" + id + "', 'local', 'campaign_send', 'running', "
         "'{\"campaignId\":\"" + id + "\"}', 1, 5, 'worker-test', 9000000000000, 1, 1)");
    exec("INSERT INTO campaigns (id, workspace_id, account_id, name, status, created_at, updated_at, job_id, "
         "delivery_mode, message_body, recurrence_enabled, recurrence_interval, recurrence_unit, "
         "recurrence_month_day, scheduled_at, started_at) VALUES ('" + id + "', 'local', 'account-1', 'Campaign " +
         id + "', '" + spec.status + "', 1, 1, 'job-" + id + "', '" + spec.delivery_mode + "', '" +
         spec.message_body + "', " + (spec.recurs ? "1" : "0") + ", " + std::to_string(spec.interval) + ", " +
         spec.unit + ", " + spec.month_day + ", 100, 200)");
  }

  // `count` recipients of `campaign` in `status`, with `code` (SQL) and `attempts` made; their ids
  // and destinations continue one sequence per test.
  void add_recipients(const std::string& campaign, int count, const std::string& status,
                      const std::string& code = "NULL", int attempts = 0) {
    for (int i = 0; i < count; ++i, ++next_recipient_) {
      const std::string n = std::to_string(next_recipient_);
      exec("INSERT INTO campaign_recipients (id, campaign_id, destination_normalized, consent_snapshot, status, "
           "last_error_code, attempt_count) VALUES ('r" + n + "', '" + campaign + "', '+601" +
           std::string(8 - n.size(), '0') + n + "', 'opted_in', '" + status + "', " + code + ", " +
           std::to_string(attempts) + ")");
    }
  }

  std::string text(const std::string& sql) {
    auto statement = db_->prepare(sql);
    EXPECT_TRUE(statement.has_value()) << sql;
    if (!statement) return "";
    auto row = statement->step();
    if (!row || !*row) return "<none>";
    return statement->is_null(0) ? "NULL" : statement->column_text(0);
  }

 private:
  int next_recipient_ = 1;
};

}  // namespace lumapost::testing
