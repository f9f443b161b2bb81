#include "application/occasions/occasion_skips.h"

#include "domain/ids.h"

namespace lumapost::occasions {
namespace {

constexpr char kInsertSkip[] =
    "INSERT OR IGNORE INTO occasion_skips(id,rule_id,contact_id,occurrence_key,reason,created_at) "
    "VALUES(?1,?2,?3,?4,'manual',?5)";

}  // namespace

Status insert_occasion_skip(db::Connection& db, const Clock& clock, const SkipOccasionInput& input) {
  const std::int64_t now = clock.now_ms();
  LP_TRY(auto statement, db.prepare(kInsertSkip));
  statement.bind(1, new_uuid_v7(clock)).bind(2, input.rule_id).bind(3, input.contact_id).bind(4, input.occurrence_key).bind(5, now);
  return statement.run();
}

}  // namespace lumapost::occasions
