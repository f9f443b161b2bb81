/*
 * Shared checks and writes of consent operations, all run on the caller's connection. The target
 * check tests the account before the contact's ownership. The record writer stores provenance as
 * JSON. The suppression upsert looks up an existing id first, so a re-suppressed destination keeps
 * its id. consent_audit fills the audit event. None opens a transaction, so the caller's
 * transaction groups them.
 */
#include "application/consent/consent_store.h"

#include <nlohmann/json.hpp>

#include "application/audit/audit_log.h"
#include "domain/ids.h"
#include "infrastructure/database/row_reads.h"
#include "infrastructure/database/row_writes.h"

namespace lumapost::consent {
namespace {

static constexpr char kLiveAccountExists[] =
    "SELECT EXISTS(SELECT 1 FROM messaging_accounts WHERE id=?1 AND workspace_id='local' AND archived_at IS NULL)";
// An identifier matches when it is bound to this account or to no account (account_id NULL), and
// only a contact outside the trash qualifies.
static constexpr char kContactOwnsDestination[] =
    "SELECT EXISTS(SELECT 1 FROM contacts c JOIN contact_identifiers ci ON ci.contact_id=c.id "
    "WHERE c.id=?1 AND c.workspace_id='local' AND c.deleted_at IS NULL "
    "AND ci.normalized_value=?2 AND (ci.account_id IS NULL OR ci.account_id=?3))";
static constexpr char kInsertConsentRecord[] =
    "INSERT INTO consent_records(id,contact_id,account_id,normalized_destination,state,source,recorded_at,notes,"
    "provenance_json,actor_type,source_event_id) VALUES(?1,?2,?3,?4,?5,?6,?7,?8,?9,'local_user',NULL)";
static constexpr char kSuppressionIdOf[] =
    "SELECT id FROM suppression_entries WHERE account_id=?1 AND normalized_destination=?2";
// ?6 fills both created_at and updated_at. On conflict, removed_at is set to NULL, which
// re-activates the entry. A NULL incoming contact keeps the stored one through coalesce.
static constexpr char kUpsertSuppression[] =
    "INSERT INTO suppression_entries(id,account_id,normalized_destination,reason,source,created_at,removed_at,"
    "contact_id,updated_at) VALUES(?1,?2,?3,?4,?5,?6,NULL,?7,?6) "
    "ON CONFLICT(account_id,normalized_destination) DO UPDATE SET reason=excluded.reason,source=excluded.source,"
    "contact_id=coalesce(excluded.contact_id,suppression_entries.contact_id),created_at=excluded.created_at,"
    "updated_at=excluded.updated_at,removed_at=NULL";
static constexpr char kActiveSuppressionExists[] =
    "SELECT EXISTS(SELECT 1 FROM suppression_entries WHERE account_id=?1 AND normalized_destination=?2 "
    "AND removed_at IS NULL)";

}  // namespace

Status check_consent_target(db::Connection& db, std::string_view account_id,
                            const std::optional<std::string>& contact_id, std::string_view destination) {
  // The account is checked first, so an unknown account gives NotFound even when the contact would
  // also fail its check.
  LP_TRY(const bool live, db::exists_of(db, kLiveAccountExists, {account_id}));
  if (!live) return fail(AppError::not_found());
  if (!contact_id) return {};
  LP_TRY(const bool owned, db::exists_of(db, kContactOwnsDestination, {*contact_id, destination, account_id}));
  if (!owned) return fail(AppError::conflict(kDestinationNotOwned));
  return {};
}

Status insert_consent_record(db::Connection& db, const NewConsentRecord& record) {
  // A missing provenance still writes the object, with a null detail: {"detail":null}.
  const nlohmann::json provenance = {{"detail", record.provenance ? nlohmann::json(std::string(*record.provenance)) : nullptr}};
  LP_TRY(auto insert, db.prepare(kInsertConsentRecord));
  insert.bind(1, record.id).bind(2, record.contact_id).bind(3, record.account_id).bind(4, record.destination);
  insert.bind(5, record.state).bind(6, record.source).bind(7, record.recorded_at).bind(8, record.notes);
  // Replacing invalid UTF-8 keeps the writer free of exceptions; command input is valid UTF-8 already.
  insert.bind(9, provenance.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace));
  return insert.run();
}

Result<std::string> upsert_suppression(db::Connection& db, const Clock& clock, const SuppressionWrite& write) {
  LP_TRY(auto lookup, db.prepare(kSuppressionIdOf));
  lookup.bind(1, write.account_id).bind(2, write.destination);
  // When the row exists, its id is reused and the ON CONFLICT branch updates that same row. Only a
  // new destination gets a fresh UUID v7 from the clock.
  LP_TRY(const bool found, lookup.step());
  std::string id = found ? lookup.column_text(0) : new_uuid_v7(clock);
  LP_TRY_STATUS(db::run_bound(db, kUpsertSuppression, id, write.account_id, write.destination, write.reason,
                              write.source, write.at, write.contact_id));
  return id;
}

Result<bool> active_suppression_exists(db::Connection& db, std::string_view account_id,
                                       std::string_view destination) {
  return db::exists_of(db, kActiveSuppressionExists, {account_id, destination});
}

// Only event type, entity type, entity id and time are set; the other AuditEvent members keep
// their defaults.
Status consent_audit(db::Connection& db, const Clock& clock, std::string_view event_type, std::string_view entity_id,
                     std::int64_t at) {
  return record_audit_event(db, clock, AuditEvent{.event_type = event_type, .entity_type = "consent",
                                                  .entity_id = entity_id, .occurred_at = at});
}

}  // namespace lumapost::consent
