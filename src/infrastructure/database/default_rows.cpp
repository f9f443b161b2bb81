#include "infrastructure/database/default_rows.h"

#include <array>
#include <string>

namespace lumapost::db {
namespace {

// The id used when no active local pipeline exists; write_pipeline then inserts a pipeline under
// it.
constexpr std::string_view kDefaultPipelineId = "default-pipeline";

struct StageDefault {
  std::string_view key, name, color;
  int sort_order, probability;
};
// Stage ids are the pipeline id, a dash and the key, e.g. "default-pipeline-default-stage-won";
// sort_order runs 0 to 5.
constexpr std::array<StageDefault, 6> kStages{{
    {"default-stage-new", "New lead", "green", 0, 10},
    {"default-stage-contacted", "Contacted", "blue", 1, 25},
    {"default-stage-interested", "Interested", "purple", 2, 45},
    {"default-stage-quotation", "Quotation", "orange", 3, 65},
    {"default-stage-negotiating", "Negotiating", "amber", 4, 80},
    {"default-stage-won", "Won", "green", 5, 100},
}};

// Runs a statement whose ?1 is the time of this opening.
Status run_at(Connection& connection, std::string_view sql, std::int64_t now_ms) {
  LP_TRY(Statement statement, connection.prepare(sql));
  // Bound once, so every ?1 in the SQL gets the same time and created_at equals updated_at.
  statement.bind(1, now_ms);
  return statement.run();
}

// The SQL must yield a row whose first column is nonzero when `name`, bound as ?1, is found.
Result<bool> exists(Connection& connection, std::string_view sql, std::string_view name) {
  LP_TRY(Statement query, connection.prepare(sql));
  query.bind(1, name);
  LP_TRY_STATUS(query.step_row());
  return query.column_int64(0) != 0;
}

Result<bool> table_exists(Connection& connection, std::string_view table) {
  return exists(connection, "SELECT EXISTS(SELECT 1 FROM sqlite_schema WHERE type = 'table' AND name = ?1)", table);
}

Status write_lead_sources(Connection& connection, std::int64_t now_ms) {
  // The insert below sets updated_at, so without that column this step is skipped without error.
  LP_TRY(const bool has_updated_at,
         exists(connection, "SELECT EXISTS(SELECT 1 FROM pragma_table_info('lead_sources') WHERE name = ?1)",
                "updated_at"));
  if (!has_updated_at) return {};
  static constexpr std::array<std::array<std::string_view, 3>, 2> kSources{{
      {"source-manual", "Manual entry", "manual"},
      {"source-import", "Contact import", "import"},
  }};
  // Matched on the fixed id only: a renamed built-in source is kept, but a deleted one is added
  // again on the next opening.
  for (const auto& [id, name, key] : kSources) {
    LP_TRY(Statement insert,
           connection.prepare("INSERT INTO lead_sources (id, workspace_id, name, is_builtin, created_at, source_key, "
                              "updated_at) SELECT ?2, 'local', ?3, 1, ?1, ?4, ?1 "
                              "WHERE NOT EXISTS (SELECT 1 FROM lead_sources WHERE id = ?2)"));
    insert.bind(1, now_ms).bind(2, id).bind(3, name).bind(4, key);
    LP_TRY_STATUS(insert.run());
  }
  return {};
}

// Prefers the pipeline flagged default, then the oldest, then the lowest id, among local
// unarchived ones. With none, it returns the fallback id, which may not exist yet.
Result<std::string> default_pipeline_id(Connection& connection) {
  LP_TRY(Statement query, connection.prepare("SELECT id FROM pipelines WHERE workspace_id = 'local' AND archived_at "
                                             "IS NULL ORDER BY is_default DESC, created_at, id LIMIT 1"));
  LP_TRY(const bool found, query.step());
  return found ? query.column_text(0) : std::string(kDefaultPipelineId);
}

Status write_pipeline(Connection& connection, std::int64_t now_ms) {
  LP_TRY(const std::string pipeline_id, default_pipeline_id(connection));
  // Also true when the chosen active pipeline is itself "default-pipeline"; the guarded insert
  // then yields to it.
  if (pipeline_id == kDefaultPipelineId) {
    LP_TRY_STATUS(run_at(connection,
                         "INSERT INTO pipelines (id, workspace_id, name, is_default, created_at, updated_at) "
                         "SELECT 'default-pipeline', 'local', 'Sales pipeline', 1, ?1, ?1 "
                         "WHERE NOT EXISTS (SELECT 1 FROM pipelines WHERE id = 'default-pipeline')",
                         now_ms));
  }
  LP_TRY(Statement count, connection.prepare("SELECT count(*) FROM pipeline_stages WHERE pipeline_id = ?1 AND "
                                             "archived_at IS NULL"));
  count.bind(1, pipeline_id);
  LP_TRY_STATUS(count.step_row());
  // Stages are seeded only when the pipeline has no unarchived stage, so a user's edited set
  // stays. Each insert still yields to an existing id, archived or not.
  if (count.column_int64(0) >= 1) return {};
  for (const StageDefault& stage : kStages) {
    const std::string stage_id = pipeline_id + "-" + std::string(stage.key);
    LP_TRY(Statement insert, connection.prepare("INSERT INTO pipeline_stages (id, pipeline_id, name, color, sort_order, "
                                                "probability, updated_at) SELECT ?2, ?3, ?4, ?5, ?6, ?7, ?1 "
                                                "WHERE NOT EXISTS (SELECT 1 FROM pipeline_stages WHERE id = ?2)"));
    insert.bind(1, now_ms).bind(2, stage_id).bind(3, pipeline_id).bind(4, stage.name).bind(5, stage.color);
    insert.bind(6, stage.sort_order).bind(7, stage.probability);
    LP_TRY_STATUS(insert.run());
  }
  return {};
}

Status write_owner_profile(Connection& connection, std::int64_t now_ms) {
  // Both inserts depend on this table: without it, neither the owner profile nor the context is
  // written.
  LP_TRY(const bool has_context, table_exists(connection, "workspace_profile_context"));
  if (!has_context) return {};
  // Adds the owner only when the workspace has no local profile at all, archived ones included.
  LP_TRY_STATUS(run_at(connection,
                       "INSERT INTO local_profiles (id, workspace_id, display_name, role, is_active, created_at, "
                       "updated_at, archived_at) SELECT 'default-owner-profile', 'local', 'Owner', 'owner', 1, ?1, ?1, "
                       "NULL WHERE NOT EXISTS (SELECT 1 FROM local_profiles WHERE workspace_id = 'local')",
                       now_ms));
  // Points the context at one active, unarchived local profile: role "owner" first, then the
  // oldest, then the lowest id. Nothing is written when a context row exists already or no such
  // profile exists.
  return run_at(connection,
                "INSERT INTO workspace_profile_context (workspace_id, active_profile_id, updated_at) "
                "SELECT 'local', p.id, ?1 FROM local_profiles p WHERE p.workspace_id = 'local' AND p.is_active = 1 "
                "AND p.archived_at IS NULL AND NOT EXISTS (SELECT 1 FROM workspace_profile_context "
                "WHERE workspace_id = 'local') ORDER BY p.role = 'owner' DESC, p.created_at, p.id LIMIT 1",
                now_ms);
}

}  // namespace

// Only privacy_settings is probed; retention_policies is written whenever it exists. Defaults: app
// lock off, 15-minute auto-lock, lock on minimize, and each policy 365 days but disabled.
Status seed_privacy_defaults(Connection& connection, std::int64_t now_ms) {
  LP_TRY(const bool has_privacy, table_exists(connection, "privacy_settings"));
  if (!has_privacy) return {};
  LP_TRY_STATUS(run_at(connection,
                       "INSERT INTO privacy_settings (workspace_id, app_lock_enabled, auto_lock_minutes, "
                       "lock_on_minimize, updated_at) SELECT 'local', 0, 15, 1, ?1 "
                       "WHERE NOT EXISTS (SELECT 1 FROM privacy_settings WHERE workspace_id = 'local')",
                       now_ms));
  // One row per target, matched on workspace and target, so a user's changed retention period is
  // kept.
  for (std::string_view target : {"message_content", "audit_history", "job_history"}) {
    LP_TRY(Statement insert,
           connection.prepare("INSERT INTO retention_policies (workspace_id, target, retention_days, is_enabled, "
                              "updated_at) SELECT 'local', ?2, 365, 0, ?1 WHERE NOT EXISTS (SELECT 1 FROM "
                              "retention_policies WHERE workspace_id = 'local' AND target = ?2)"));
    insert.bind(1, now_ms).bind(2, target);
    LP_TRY_STATUS(insert.run());
  }
  return {};
}

// The workspace row goes first, before every row that refers to workspace "local".
Status write_default_rows(Connection& connection, std::int64_t now_ms) {
  LP_TRY_STATUS(run_at(connection,
                       "INSERT INTO workspaces (id, name, created_at, updated_at) SELECT 'local', 'My workspace', ?1, ?1 "
                       "WHERE NOT EXISTS (SELECT 1 FROM workspaces WHERE id = 'local')",
                       now_ms));
  {
    // The whole preferences JSON is bound as ?2. An existing preferences row is never merged with
    // keys added to the default.
    LP_TRY(Statement insert, connection.prepare("INSERT INTO app_settings (workspace_id, key, value_json, updated_at) "
                                                "SELECT 'local', 'preferences', ?2, ?1 WHERE NOT EXISTS (SELECT 1 FROM "
                                                "app_settings WHERE workspace_id = 'local' AND key = 'preferences')"));
    insert.bind(1, now_ms).bind(2, kDefaultPreferencesJson);
    LP_TRY_STATUS(insert.run());
  }
  // Unknown consent defaults to "exclude", as unknownConsentPolicy in the preferences JSON does;
  // opt-out keywords start as an empty JSON array.
  LP_TRY_STATUS(run_at(connection,
                       "INSERT INTO consent_settings (workspace_id, unknown_consent_policy, opt_out_keywords_json, "
                       "updated_at) SELECT 'local', 'exclude', '[]', ?1 "
                       "WHERE NOT EXISTS (SELECT 1 FROM consent_settings WHERE workspace_id = 'local')",
                       now_ms));
  LP_TRY_STATUS(write_lead_sources(connection, now_ms));
  LP_TRY_STATUS(write_pipeline(connection, now_ms));
  LP_TRY_STATUS(write_owner_profile(connection, now_ms));
  return seed_privacy_defaults(connection, now_ms);
}

}  // namespace lumapost::db
