// Adoption of the attachment folder of older versions ("attachments" in the data folder) into
// the managed folder "resources/attachments" that the asset scheme serves.
//
// Symbolic links found in the legacy folder are left where they are: moving one into the
// managed folder would let the asset scheme reach whatever the link points at.
//
// Thread-safety: call once at start-up, before anything reads the managed folder.
#pragma once

#include <filesystem>

#include "domain/app_error.h"

namespace lumapost {

// The text of the conflict error, carried as the context of a Filesystem error whose code is
// std::errc::file_exists.
inline constexpr const char* kLegacyAttachmentConflict = "legacy attachment conflicts with managed backup storage";

// The managed attachment folder of a data folder.
std::filesystem::path managed_attachment_dir(const std::filesystem::path& data_dir);

// Absent legacy folder: nothing to do. Managed folder absent: one rename. Both present: merge,
// then remove the emptied legacy folder (it stays when links were left in it).
[[nodiscard]] Status adopt_legacy_attachments(const std::filesystem::path& data_dir);

// Merges `source` into `target`. Equal files are dropped from `source`; a file present in both
// with different bytes stops the merge with the conflict error. Entries handled before an error
// stay handled, so the next start resumes.
[[nodiscard]] Status merge_legacy_directory(const std::filesystem::path& source, const std::filesystem::path& target);

}  // namespace lumapost
