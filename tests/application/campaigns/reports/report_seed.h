// One seeded database for the campaign list, the reports and the variant report.
//
//   campaign    status     account    updated  notes
//   c-draft     draft      account-1  10
//   c-sched     scheduled  account-1  20
//   c-run       running    account-1  50       8 recipients, 9 attempts, variants va, vb (segment
//                                              "VIPs"), vc (none assigned); template promo/en
//   c-paused    paused     account-2  50       ties c-run on updated_at
//   c-done      completed  account-1  40       30 runs; 30 error codes: E29 x3, E28 x2, E00..E27 x1
//   c-occ       completed  account-1  30       created by a run of occasion rule "Birthdays"
//   c-archived  completed  account-1  60       archived
//
// c-run's recipients (id, name, status, variant, attempts, code): r-01 Zed failed va 5
// SEND_FAILED; r-02 Amy ambiguous va 1; r-03 Amy pending vb 0; r-04 Bob acknowledged vb 1
// (replied, opted out); r-05 "" excluded none 0; r-06 Amy failed vb 1 SEND_FAILED; r-07 Cat
// sending vb 0; r-08 Amy failed va 1 RATE_LIMITED. They are inserted out of order.
#pragma once

#include <string>

#include "support/seed_rows.h"

namespace lumapost::testing {

inline std::string report_recipient_sql(const std::string& id, const std::string& name, const std::string& status,
                                        const std::string& variant, int attempts, const std::string& code,
                                        const std::string& replied_at = "NULL",
                                        const std::string& opted_out_at = "NULL") {
  return "INSERT INTO campaign_recipients (id, campaign_id, display_name, destination_normalized, consent_snapshot, "
         "status, variant_id, attempt_count, last_error_code, sent_at, replied_at, opted_out_at) VALUES ('" + id +
         "', 'c-run', '" + name + "', '+6000" + id + "', 'opted_in', '" + status + "', " + quoted_or_null(variant) +
         ", " + std::to_string(attempts) + ", " + quoted_or_null(code) + ", " + (attempts > 0 ? "77" : "NULL") +
         ", " + replied_at + ", " + opted_out_at + ");";
}

inline std::string report_seed_sql() {
  std::string sql = seed_account_sql("account-1") + seed_account_sql("account-2") + seed_message_template_sql() +
                    seed_occasion_rule_sql("rule-1");
  sql += seed_campaign_sql("c-draft", "draft") + seed_campaign_sql("c-sched", "scheduled") +
         seed_campaign_sql("c-run", "running") + seed_campaign_sql("c-paused", "paused", "", "account-2") +
         seed_campaign_sql("c-done", "completed") + seed_campaign_sql("c-occ", "completed") +
         seed_campaign_sql("c-archived", "completed");
  sql +=
      "UPDATE campaigns SET updated_at = CASE id WHEN 'c-draft' THEN 10 WHEN 'c-sched' THEN 20 WHEN 'c-run' THEN 50 "
      "WHEN 'c-paused' THEN 50 WHEN 'c-done' THEN 40 WHEN 'c-occ' THEN 30 ELSE 60 END;"
      "UPDATE campaigns SET archived_at = 70 WHERE id = 'c-archived';"
      "UPDATE campaigns SET variant_mode = 'weighted', started_at = 300, meta_template_name = 'promo', "
      "meta_template_language = 'en' WHERE id = 'c-run';"
      "UPDATE campaigns SET started_at = 100, completed_at = 900 WHERE id = 'c-done';"
      "INSERT INTO segments (id, workspace_id, name, rule_set_json, created_at, updated_at) "
      "VALUES ('seg-1', 'local', 'VIPs', "
      "'{\"combinator\":\"and\",\"rules\":[{\"field\":\"city\",\"operator\":\"equals\",\"value\":\"KL\"}]}', 1, 1);"
      "INSERT INTO campaign_variants (id, campaign_id, name, body, allocation, sort_order, segment_id, created_at) "
      "VALUES ('vc', 'c-run', 'C', 'c', 0, 2, NULL, 1), ('vb', 'c-run', 'B', 'b', 40, 1, 'seg-1', 1), "
      "('va', 'c-run', 'A', 'a', 60, 0, NULL, 1);";
  sql += report_recipient_sql("r-04", "Bob", "acknowledged", "vb", 1, "", "5", "6") +
         report_recipient_sql("r-08", "Amy", "failed", "va", 1, "RATE_LIMITED") +
         report_recipient_sql("r-02", "Amy", "ambiguous", "va", 1, "") +
         report_recipient_sql("r-07", "Cat", "sending", "vb", 0, "") +
         report_recipient_sql("r-01", "Zed", "failed", "va", 5, "SEND_FAILED") +
         report_recipient_sql("r-05", "", "excluded", "", 0, "") +
         report_recipient_sql("r-06", "Amy", "failed", "vb", 1, "SEND_FAILED") +
         report_recipient_sql("r-03", "Amy", "pending", "vb", 0, "");
  // One attempt row per attempt made.
  sql +=
      "INSERT INTO campaign_attempts (id, recipient_id, idempotency_key, attempt_number, outcome, attempted_at) "
      "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 5) "
      "SELECT 'a-' || r.id || '-' || n.i, r.id, 'campaign:' || r.id || ':' || n.i, n.i, 'failed', 1 "
      "FROM campaign_recipients r JOIN n ON n.i <= r.attempt_count WHERE r.campaign_id = 'c-run';";
  // c-done: 30 codes on 33 recipients, and 30 finished runs.
  sql +=
      "INSERT INTO campaign_recipients (id, campaign_id, destination_normalized, consent_snapshot, status, "
      "last_error_code) "
      "WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < 32) "
      "SELECT 'd-' || i, 'c-done', '+6100' || i, 'opted_in', 'failed', "
      "printf('E%02d', CASE WHEN i >= 30 THEN 29 - (i = 32) ELSE i END) FROM n;"
      "INSERT INTO campaign_run_reports (id, campaign_id, run_number, status, scheduled_at, started_at, "
      "completed_at, total_recipients, acknowledged, failed, ambiguous, excluded) "
      "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 30) "
      "SELECT 'run-' || i, 'c-done', i, 'completed', NULL, 1000 * i, 1000 * i + 500, 33, i, 33 - i, 0, 0 FROM n;";
  sql +=
      "INSERT INTO occasion_runs (id, rule_id, local_run_date, scheduled_at, status, created_at, updated_at) "
      "VALUES ('orun-1', 'rule-1', '2025-03-01', 1, 'queued', 1, 1);"
      "INSERT INTO occasion_run_campaigns (id, run_id, campaign_id, language_code, draft_json, created_at, "
      "updated_at) VALUES ('orc-1', 'orun-1', 'c-occ', 'ms', '{}', 1, 1);";
  return sql;
}

}  // namespace lumapost::testing
