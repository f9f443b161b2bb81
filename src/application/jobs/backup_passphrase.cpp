/*
 * Derives the credential-store entry name of a backup record's passphrase, and deletes that entry
 * when a backup job's JSON payload says it is encrypted and names a record. Any unusable input
 * simply returns.
 */
#include "application/jobs/backup_passphrase.h"

#include "infrastructure/json/plain_reader.h"
#include "platform/secure_store.h"

namespace lumapost {

std::string backup_passphrase_entry_name(std::string_view record_id) {
  // The record id is appended untrimmed, so id "r1" gives the entry "backup-passphrase-r1".
  return "backup-passphrase-" + std::string(record_id);
}

void forget_job_backup_passphrase(SecureStore* store, std::string_view payload_json) {
  if (store == nullptr) return;
  const auto payload = json::read_json(payload_json).value_or(json::Value());
  if (!payload.is_object()) return;
  const auto encrypted = payload.find("encrypted");
  const auto record_id = payload.find("recordId");
  // Only a JSON boolean true counts; a string "true" or the number 1 leaves the entry in place.
  if (encrypted == payload.end() || !encrypted->is_boolean() || !encrypted->get<bool>()) return;
  if (record_id == payload.end() || !record_id->is_string() || record_id->get_ref<const std::string&>().empty()) {
    return;
  }
  // A failed delete leaves the entry behind; nothing the job could do about it now.
  (void)store->delete_secret(backup_passphrase_entry_name(record_id->get_ref<const std::string&>()));
}

}  // namespace lumapost
