/*
 * Records a manual skip of one contact for one rule occurrence with a single INSERT OR IGNORE,
 * stamped with the clock's current time and a fresh UUIDv7 id.
 */
#include "application/occasions/occasion_skips.h"

#include "domain/ids.h"
#include "infrastructure/database/row_writes.h"

namespace lumapost::occasions {
namespace {

constexpr char kInsertSkip[] =
    "INSERT OR IGNORE INTO occasion_skips(id,rule_id,contact_id,occurrence_key,reason,created_at) "
    "VALUES(?1,?2,?3,?4,'manual',?5)";

}  // namespace

Status insert_occasion_skip(db::Connection& db, const Clock& clock, const SkipOccasionInput& input) {
  const std::int64_t now = clock.now_ms();
  return db::run_bound(db, kInsertSkip, new_uuid_v7(clock), input.rule_id, input.contact_id, input.occurrence_key, now);
}

}  // namespace lumapost::occasions
