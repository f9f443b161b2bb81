// SQL that adds the parent rows tests need in the migrated database, with every required column:
// a messaging account, a campaign, a campaign recipient, a conversation, a deal and an inbound
// lead event, a contact, an import session, a backup record, a message template and an occasion
// rule. Each returns one INSERT statement (ids are constants of the test, never user text).
#pragma once

#include <cstdint>
#include <string>

namespace lumapost::testing {

inline std::string quoted_or_null(const std::string& value) { return value.empty() ? "NULL" : "'" + value + "'"; }

// A Meta Cloud account in workspace 'local'.
inline std::string seed_account_sql(const std::string& id = "account-1", const std::string& state = "connected",
                                    const std::string& archived_at = "NULL") {
  return "INSERT INTO messaging_accounts (id, workspace_id, display_name, transport_type, connection_state, "
         "created_at, updated_at, archived_at) VALUES ('" + id + "', 'local', 'Account " + id + "', 'meta_cloud', '" +
         state + "', 1, 1, " + archived_at + ");";
}

// A campaign of `account_id` in workspace 'local'; `job_id` empty leaves it without a job.
inline std::string seed_campaign_sql(const std::string& id, const std::string& status, const std::string& job_id = "",
                                     const std::string& account_id = "account-1") {
  return "INSERT INTO campaigns (id, workspace_id, account_id, name, status, created_at, updated_at, job_id) "
         "VALUES ('" + id + "', 'local', '" + account_id + "', 'Campaign " + id + "', '" + status + "', 1, 1, " +
         quoted_or_null(job_id) + ");";
}

// A recipient of `campaign_id`; `contact_id` empty leaves it without a contact. `sent_at` is SQL.
// A campaign holds each destination once, so recipients of one campaign need distinct ones.
inline std::string seed_recipient_sql(const std::string& id, const std::string& campaign_id,
                                      const std::string& status = "pending", const std::string& contact_id = "",
                                      const std::string& sent_at = "NULL",
                                      const std::string& destination = "+60123456789") {
  return "INSERT INTO campaign_recipients (id, campaign_id, contact_id, destination_normalized, consent_snapshot, "
         "status, sent_at) VALUES ('" + id + "', '" + campaign_id + "', " + quoted_or_null(contact_id) + ", '" +
         destination + "', 'opted_in', '" + status + "', " + sent_at + ");";
}

inline std::string seed_conversation_sql(const std::string& id, const std::string& contact_id,
                                         const std::string& account_id = "account-1") {
  return "INSERT INTO conversations (id, workspace_id, account_id, contact_id, created_at, updated_at) VALUES ('" + id +
         "', 'local', '" + account_id + "', '" + contact_id + "', 1, 1);";
}

// A deal of `contact_id` in the first stage of the default pipeline.
inline std::string seed_deal_sql(const std::string& id, const std::string& contact_id) {
  return "INSERT INTO deals (id, pipeline_id, stage_id, contact_id, title, created_at, updated_at) "
         "VALUES ('" + id + "', 'default-pipeline', (SELECT id FROM pipeline_stages WHERE pipeline_id = "
         "'default-pipeline' ORDER BY sort_order, id LIMIT 1), '" + contact_id + "', 'Deal " + id + "', 1, 1);";
}

// An inbound lead event that found `contact_id` in `conversation_id` of account-1.
inline std::string seed_inbound_lead_event_sql(const std::string& id, const std::string& contact_id,
                                               const std::string& conversation_id) {
  return "INSERT INTO inbound_lead_events (id, workspace_id, account_id, source_event_id, external_conversation_id, "
         "normalized_sender, contact_id, conversation_id, source_id, created_contact, occurred_at, processed_at) "
         "VALUES ('" + id + "', 'local', 'account-1', 'event-" + id + "', 'external-" + id + "', '+60123456789', '" +
         contact_id + "', '" + conversation_id + "', 'source-manual', 0, 1, 1);";
}

// A contact of workspace 'local'; `archived_at` and `deleted_at` are SQL.
inline std::string seed_contact_sql(const std::string& id, const std::string& archived_at = "NULL",
                                    const std::string& deleted_at = "NULL") {
  return "INSERT INTO contacts (id, workspace_id, display_name, created_at, updated_at, archived_at, deleted_at) "
         "VALUES ('" + id + "', 'local', 'Contact " + id + "', 1, 1, " + archived_at + ", " + deleted_at + ");";
}

// A CSV import session of workspace 'local' driven by `job_id`.
inline std::string seed_import_session_sql(const std::string& id, const std::string& status,
                                           const std::string& job_id, std::int64_t updated_at) {
  return "INSERT INTO import_sessions (id, workspace_id, source_type, status, job_id, created_at, updated_at) "
         "VALUES ('" + id + "', 'local', 'csv', '" + status + "', '" + job_id + "', 1, " +
         std::to_string(updated_at) + ");";
}

inline std::string seed_backup_record_sql(const std::string& id, const std::string& status,
                                          const std::string& job_id) {
  return "INSERT INTO backup_records (id, job_id, format_version, schema_version, safe_relative_path, sha256, "
         "byte_size, status, created_at) VALUES ('" + id + "', '" + job_id + "', 1, 44, 'backups/" + id +
         ".zip', '', 0, '" + status + "', 1);";
}

// A message template of workspace 'local' (named "Birthday wishes", language "ms").
inline std::string seed_message_template_sql(const std::string& id = "template-1") {
  return "INSERT INTO message_templates (id, workspace_id, name, category, body, language_code, created_at, "
         "updated_at) VALUES ('" + id + "', 'local', 'Birthday wishes', 'marketing', 'Happy birthday', 'ms', 1, 1);";
}

// An active occasion rule of account-1 with template-1 and every column set: description
// "Yearly wishes", match_preferred_language 0, tags ["tag-a","tag-b"], excluded ["tag-x"], no
// contacts, consent ["opted_in","unknown"], offset -3, 08:15 Europe/London, "skip" within 48 h,
// "mar_1", 2025-01-01 to 2025-12-31, next run 1700000000000, last run 1690000000000, created 100,
// updated 200, not archived.
inline std::string seed_occasion_rule_sql(const std::string& id) {
  return "INSERT INTO occasion_rules (id, workspace_id, account_id, name, description, occasion_type, "
         "date_field_key, default_template_id, match_preferred_language, tag_ids_json, excluded_tag_ids_json, "
         "contact_ids_json, consent_states_json, send_offset_days, send_time, time_zone, missed_run_policy, "
         "catch_up_hours, feb29_policy, starts_on, ends_on, status, next_run_at, last_run_at, created_at, "
         "updated_at, archived_at) VALUES ('" + id + "', 'local', 'account-1', 'Birthdays', 'Yearly wishes', "
         "'birthday', 'birthday', 'template-1', 0, '[\"tag-a\",\"tag-b\"]', '[\"tag-x\"]', '[]', "
         "'[\"opted_in\",\"unknown\"]', -3, '08:15', 'Europe/London', 'skip', 48, 'mar_1', '2025-01-01', "
         "'2025-12-31', 'active', 1700000000000, 1690000000000, 100, 200, NULL);";
}

}  // namespace lumapost::testing
