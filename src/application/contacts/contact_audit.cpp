/*
 * Writes contact audit rows through the shared collection audit with an empty summary. It also
 * keeps one process-wide sync pass behind a mutex; after_contacts_changed copies that pass under
 * the mutex and runs the copy outside it.
 */
#include "application/contacts/contact_audit.h"

#include <mutex>
#include <utility>

#include "application/audit/audit_log.h"

namespace lumapost::contacts {
namespace {

struct InstalledPass {
  std::mutex mutex;
  ContactSyncPass pass;
};

// A function-local static is initialised once, safely across threads, on first use.
InstalledPass& installed_pass() {
  static InstalledPass installed;
  return installed;
}

}  // namespace

Status record_contact_audit(db::Connection& db, const Clock& clock, std::string_view event_type,
                            std::string_view entity_type, std::string_view entity_id, std::int64_t occurred_at) {
  return record_collection_audit(db, clock, event_type, entity_type, entity_id, occurred_at, "{}");
}

void after_contacts_changed(Database& database) noexcept {
  // The pass is copied under the mutex and run after the guard's block ends, so a slow pass never
  // holds the mutex and a concurrent replacement cannot change the function while it runs.
  ContactSyncPass pass;
  {
    InstalledPass& installed = installed_pass();
    const std::lock_guard guard(installed.mutex);
    pass = installed.pass;
  }
  // With no pass installed, the call does nothing.
  if (!pass) return;
  ignore_error(pass(database), "a failed contact sync must not fail the committed change");
}

void after_contacts_changed() noexcept {}

#ifdef LUMAPOST_TEST_HOOKS
ContactSyncPass replace_contact_sync_pass_for_testing(ContactSyncPass pass) {
  InstalledPass& installed = installed_pass();
  const std::lock_guard guard(installed.mutex);
  // std::exchange installs the new pass and hands back the previous one in a single step under the
  // mutex.
  return std::exchange(installed.pass, std::move(pass));
}
#endif

}  // namespace lumapost::contacts
