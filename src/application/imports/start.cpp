/*
 * Queues a prepared import session as a `contact_import` job inside one transaction taken under
 * the database lock. The session must exist and be ready. Optional missing-phone rows are opted in
 * before the rows to write are counted. Then the job row, the session's queued status and an audit
 * row are written, and the transaction commits.
 */
#include "application/imports/start.h"

#include "application/contacts/contact_validation.h"
#include "application/imports/import_queries.h"
#include "application/imports/import_sessions.h"
#include "domain/ids.h"
#include "infrastructure/json/json_writer.h"

namespace lumapost::imports {
namespace {

constexpr char kIncludeMissingPhone[] =
    "UPDATE import_rows SET resolution='create' WHERE import_session_id=?1 AND status='invalid' "
    "AND error_code='PHONE_REQUIRED' AND normalized_json IS NOT NULL";
constexpr char kInsertJob[] =
    "INSERT INTO jobs (id,workspace_id,job_type,status,priority,payload_json,progress_current,progress_total,"
    "max_attempts,created_at,updated_at) VALUES (?1,'local',?2,'pending',?3,?4,0,?5,?6,?7,?7)";
constexpr char kMarkQueued[] =
    "UPDATE import_sessions SET status='queued',job_id=?2,started_at=?3,updated_at=?3 WHERE id=?1";

// Produces {"sessionId":"<id>"}, which is the job's payload.
std::string payload_json(const std::string& session_id) {
  json::JsonWriter w;
  w.begin_object().key("sessionId").value(session_id).end_object();
  return std::move(w).take();
}

std::string queued_summary(std::int64_t rows) {
  json::JsonWriter w;
  w.begin_object().key("queuedRows").value(rows).end_object();
  return std::move(w).take();
}

}  // namespace

Result<StartImportResult> queue_contact_import(Database& database, const Clock& clock,
                                               const StartImportInput& input) {
  LP_TRY_STATUS(contacts::check_identifier(input.session_id));
  if (!input.confirmed) return fail(AppError::validation(kStartNeedsConfirmation));
  // The time is read once, before the lock, so the job's created_at and updated_at, the session's
  // started_at and updated_at, and the audit row all carry the same value.
  const std::int64_t now = clock.now_ms();
  auto db = database.lock();
  LP_TRY(db::Transaction tx, db::Transaction::begin(*db));
  LP_TRY(const std::optional<std::string> status, load_import_session_status(*db, input.session_id));
  // Every return between begin and commit leaves the transaction uncommitted, including the
  // include update below.
  if (!status) return fail(AppError::not_found());
  if (*status != "ready") return fail(AppError::conflict(kImportNotReady));
  if (input.include_missing_required) {
    LP_TRY(db::CachedStatement include, db->prepare_cached(kIncludeMissingPhone));
    include->bind(1, input.session_id);
    LP_TRY_STATUS(include->run());
  }
  // The count is taken after the include update, so rows just set to create are part of the total,
  // and that total becomes the job's progress_total.
  LP_TRY(const std::int64_t rows, count_import_rows_to_write(*db, input.session_id));
  if (rows == 0) return fail(AppError::conflict(kNoRowsToWrite));
  // The job id is a v7 UUID built from the same clock.
  StartImportResult result{input.session_id, new_uuid_v7(clock), rows};
  LP_TRY(db::CachedStatement job, db->prepare_cached(kInsertJob));
  job->bind(1, result.job_id).bind(2, kContactImportJobType).bind(3, kContactImportPriority);
  job->bind(4, payload_json(input.session_id)).bind(5, rows).bind(6, kContactImportAttempts).bind(7, now);
  LP_TRY_STATUS(job->run());
  LP_TRY(db::CachedStatement queued, db->prepare_cached(kMarkQueued));
  queued->bind(1, input.session_id).bind(2, result.job_id).bind(3, now);
  LP_TRY_STATUS(queued->run());
  LP_TRY_STATUS(write_import_audit(*db, clock, "contact_import.queued", "import_session", input.session_id, now,
                                   queued_summary(rows)));
  LP_TRY_STATUS(tx.commit());
  return result;
}

}  // namespace lumapost::imports
