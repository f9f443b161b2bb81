// Contact merge: folds one contact, the source, into another, the target. The target receives the
// source's tag and list memberships, notes, consent records, suppression entries and retired-
// feature rows, the phone numbers it lacks (never as primary) and the custom values it lacks (or
// all of them with "custom_fields"), plus the contact fields named in `useSourceFields`; its
// display name is rebuilt from first and last name unless it was set by hand. The source is not
// deleted: it stays archived and in the trash, pointing at the target, and no operation undoes
// that. Campaign recipient snapshots keep pointing at the source.
//
//   live source + live target --merge--> target (live or archived, as before)
//                                         source: merged_into_contact_id = target, archived, trash
//
// Every merge writes one contact_merge_history row and the audit rows "contact.merged" (target)
// and "contact.merged_into" (source) in its one transaction, and after the commit runs the
// contact-sync pass, whose failure is ignored.
//
// Thread-safety: takes the database lock itself, from the first read to the commit; the sync pass
// runs after it has been released.
#pragma once

#include <cstdint>
#include <string>

#include "application/imports/import_records.h"
#include "domain/app_error.h"
#include "domain/clock.h"
#include "infrastructure/database/database.h"

namespace lumapost::imports {

inline constexpr const char* kMergeSameContact = "merge source and target must be different";
inline constexpr const char* kMergeNeedsConfirmation = "contact merge requires confirmation";
inline constexpr const char* kInvalidMergeFields = "invalid merge field selection";
inline constexpr const char* kMergeContactsUnavailable = "both contacts must be active and unmerged";

struct MergeContactsResult {
  std::string target_contact_id;
  std::string source_contact_id;
  // Memberships added to the target (tags and lists it already had do not count) plus the rows
  // re-pointed to it; identifiers and custom values do not count.
  std::int64_t moved_records = 0;
};

// Checked before the database is touched, each a Validation error: either id ("invalid
// identifier"), equal ids (kMergeSameContact), `confirmed` false (kMergeNeedsConfirmation), a
// field name outside first_name, last_name, company, job_title, email, preferred_language,
// birthday, customer_type, custom_fields or given twice (kInvalidMergeFields). Then Conflict
// kMergeContactsUnavailable unless both contacts exist in 'local', outside the trash and unmerged
// (archived ones are accepted). Whether the two form a duplicate pair is not checked. Any later
// failure rolls the whole merge back.
[[nodiscard]] Result<MergeContactsResult> merge_contact_records(Database& database, const MergeContactsInput& input,
                                                                const Clock& clock);

}  // namespace lumapost::imports
