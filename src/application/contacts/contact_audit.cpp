#include "application/contacts/contact_audit.h"

#include <mutex>
#include <utility>

#include "domain/ids.h"

namespace lumapost::contacts {
namespace {

struct InstalledPass {
  std::mutex mutex;
  ContactSyncPass pass;
};

InstalledPass& installed_pass() {
  static InstalledPass installed;
  return installed;
}

}  // namespace

Status record_contact_audit(db::Connection& db, std::string_view event_type, std::string_view entity_type,
                            std::string_view entity_id, std::int64_t occurred_at) {
  LP_TRY(auto insert, db.prepare("INSERT INTO audit_events(id,workspace_id,event_type,entity_type,entity_id,"
                                 "actor_type,occurred_at,summary_json_redacted) "
                                 "VALUES(?1,'local',?2,?3,?4,'local_user',?5,'{}')"));
  insert.bind(1, new_uuid_v7()).bind(2, event_type).bind(3, entity_type).bind(4, entity_id).bind(5, occurred_at);
  return insert.run();
}

void after_contacts_changed(Database& database) noexcept {
  ContactSyncPass pass;
  {
    InstalledPass& installed = installed_pass();
    const std::lock_guard guard(installed.mutex);
    pass = installed.pass;
  }
  if (!pass) return;
  ignore_error(pass(database), "a failed contact sync must not fail the committed change");
}

void after_contacts_changed() noexcept {}

#ifdef LUMAPOST_TEST_HOOKS
ContactSyncPass replace_contact_sync_pass_for_testing(ContactSyncPass pass) {
  InstalledPass& installed = installed_pass();
  const std::lock_guard guard(installed.mutex);
  return std::exchange(installed.pass, std::move(pass));
}
#endif

}  // namespace lumapost::contacts
