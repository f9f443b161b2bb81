// Forgets the passphrase an encrypted backup job kept in the credential store while it waited.
//
// The backup feature owns the payload's form; this moves there once that feature lands.
// Thread-safe: the secure store is.
#pragma once

#include <string>
#include <string_view>

namespace lumapost {

class SecureStore;

// The credential-store entry of a backup record's passphrase.
std::string backup_passphrase_entry_name(std::string_view record_id);

// Decodes `payload_json` as a backup payload {recordId, encrypted, ...}; when it decodes and
// `encrypted` is true, deletes the entry of `recordId`. An undecodable payload, a missing store
// and a failed delete are ignored: the job's state has already been committed.
void forget_job_backup_passphrase(SecureStore* store, std::string_view payload_json);

}  // namespace lumapost
