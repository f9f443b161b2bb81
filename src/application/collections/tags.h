// Tags: named, coloured labels with an optional category that group contacts (the audiences of
// campaigns and occasions). A tag lives from its creation until it is deleted; there is no archive
// state. Names are unique ignoring the case of A to Z only (Vip and VIP clash, Äpfel and äpfel do
// not). Each successful save and delete writes one "tag.saved" / "tag.deleted" audit row in its
// transaction. Tags run no contact-sync pass.
//
// Usage count: the tag's members outside the trash (archived members count; trashed ones keep
// their stored membership but are not counted).
//
// Thread-safety: the caller holds the database lock for the whole call.
#pragma once

#include <string>

#include "application/collections/records.h"
#include "domain/app_error.h"
#include "domain/clock.h"
#include "infrastructure/database/sqlite.h"

namespace lumapost::collections {

inline constexpr const char* kTagNameInvalid = "tag name is required and limited to 80 characters";
inline constexpr const char* kTagColorInvalid = "tag color must be a six-digit hex color";
inline constexpr const char* kTagCategoryTooLong = "tag category is limited to 60 characters";
inline constexpr const char* kCollectionNameTaken = "a collection with this name already exists";
inline constexpr const char* kPageBoundsInvalid = "page bounds are invalid";
inline constexpr const char* kSearchTooLong = "search is too long";
inline constexpr const char* kDestructiveNeedsConfirmation = "destructive operation requires confirmation";

// The tag with its usage count; NotFound when `tag_id` names no tag of 'local'.
[[nodiscard]] Result<Tag> load_tag_with_usage(db::Connection& db, const std::string& tag_id);

// Creates (no `id`) or edits a tag and returns it as stored. The name and category are trimmed
// (1 to 80 and at most 60 characters; a blank category is none) and the colour must be '#' and
// six hexadecimal digits after trimming, kept in the case given: Validation kTagNameInvalid,
// kTagColorInvalid, kTagCategoryTooLong, before anything is read. Then Conflict
// kCollectionNameTaken when another tag has the name; an edit then checks its id
// (validate_collection_id) and answers NotFound for an unknown one. An edit keeps `created_at` and
// the memberships.
[[nodiscard]] Result<Tag> save_tag_record(db::Connection& db, const SaveTagInput& input, const Clock& clock);

// One page of the tags whose name contains the trimmed `search` literally (A to Z without case),
// ordered by name ignoring A-Z case, then id. Validation kPageBoundsInvalid (page below 1, page
// size outside 1 to 100), then kSearchTooLong (above 120 characters, counted before trimming).
// A page beyond the last has no data and the full total.
[[nodiscard]] Result<CollectionPage<Tag>> list_tag_page(db::Connection& db, const CollectionQuery& query);

// Deletes a tag and, by the cascade, its memberships (never the contacts), in use or not.
// Validation "invalid identifier", then kDestructiveNeedsConfirmation, before anything is read;
// NotFound for an unknown id.
[[nodiscard]] Status delete_tag_record(db::Connection& db, const EntityActionInput& input, const Clock& clock);

}  // namespace lumapost::collections
