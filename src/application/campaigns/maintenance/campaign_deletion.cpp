/*
 * Deletes one campaign and its send job under an IMMEDIATE transaction. It reads the campaign's
 * job through a join and refuses a running job. It then removes the recipients explicitly, then
 * the campaign row, then the job row, and records the audit event before committing.
 * `delete_job_row` is the job-deletion step on its own, for callers that hold their own open
 * transaction.
 */
#include "application/campaigns/maintenance/campaign_deletion.h"

#include <optional>
#include <string>

#include "application/campaigns/campaign_audit.h"
#include "domain/clock.h"
#include "infrastructure/database/row_reads.h"
#include "infrastructure/database/row_writes.h"
#include "infrastructure/text/text_rules.h"

namespace lumapost::campaigns {
namespace {

// LEFT JOIN, so a campaign without a job still yields a row with both columns NULL; only a missing
// or archived campaign yields no row.
constexpr char kCampaignJobSql[] =
    "SELECT c.job_id, j.status FROM campaigns c LEFT JOIN jobs j ON j.id = c.job_id "
    "WHERE c.id = ?1 AND c.workspace_id = 'local' AND c.archived_at IS NULL";
// The recipients go first and by themselves: left to the campaign's cascade, SQLite may delete
// the variants before them, and the SET NULL on their `variant_id` is then refused by the
// snapshot's immutability trigger, failing the deletion of every weighted campaign.
constexpr char kDeleteRecipientsSql[] = "DELETE FROM campaign_recipients WHERE campaign_id = ?1";
constexpr char kDeleteCampaignSql[] =
    "DELETE FROM campaigns WHERE id = ?1 AND workspace_id = 'local' AND archived_at IS NULL";
constexpr char kDeleteJobSql[] = "DELETE FROM jobs WHERE id = ?1";

struct CampaignJob {
  std::optional<std::string> job_id;
  std::optional<std::string> job_status;
};

Result<std::optional<CampaignJob>> read_campaign_job(db::Connection& db, std::string_view campaign_id) {
  return db::query_one(db, kCampaignJobSql, {campaign_id}, [](const db::Statement& row) -> Result<CampaignJob> {
    CampaignJob job;
    LP_TRY_STATUS(db::read_columns(row, job.job_id, job.job_status));
    return job;
  });
}

}  // namespace

Status delete_job_row(db::Transaction& transaction, std::string_view job_id) {
  return db::run_bound(transaction.connection(), kDeleteJobSql, job_id);
}

Status delete_campaign_record(db::Connection& db, const Clock& clock, std::string_view campaign_id, bool confirmed) {
  if (!confirmed) return fail(AppError::validation("campaign deletion requires confirmation"));
  if (trim_unicode(campaign_id).empty()) return fail(AppError::validation("a campaign is required"));
  // The timestamp is taken before the transaction and used for the audit row.
  const std::int64_t now = clock.now_ms();
  LP_TRY(auto tx, db::Transaction::begin(db, db::TransactionMode::kImmediate));
  LP_TRY(const std::optional<CampaignJob> job, read_campaign_job(db, campaign_id));
  if (!job) return fail(AppError::not_found());
  // Comparing against an engaged optional means a NULL status (no job) never matches, so only an
  // existing 'running' job blocks.
  if (job->job_status == std::optional<std::string>("running")) {
    return fail(AppError::conflict("wait for the campaign to pause before deleting it"));
  }
  LP_TRY_STATUS(db::run_bound(db, kDeleteRecipientsSql, campaign_id));
  LP_TRY_STATUS(db::change_found(db, kDeleteCampaignSql, campaign_id));
  // The job row goes after the campaign row, and only when the campaign named a job.
  if (job->job_id) LP_TRY_STATUS(delete_job_row(tx, *job->job_id));
  LP_TRY_STATUS(write_campaign_audit_event(tx, clock, kAuditCampaignDeleted, campaign_id, now));
  return tx.commit();
}

}  // namespace lumapost::campaigns
