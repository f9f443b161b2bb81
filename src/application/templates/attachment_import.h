// Importing a picked file as a reusable attachment: the checks of the picked file, the copy into
// the managed folder and the registration (reusable_attachments.h). The caller shows the open
// dialog (one filter, "Supported attachment", over kAttachmentTypes' extensions) and hands the
// local path over; no lock is held while the file is checked and copied.
//
// The copy streams through a fixed 64 KiB buffer into
//   <attachments folder>/templates/<uuid>.<lower-case extension>.part
// and is renamed once the byte count equals the size read before; the uuid is made for the file
// and differs from the attachment's id. Every failure after the copy began removes the ".part"
// file, and a failed registration removes the final file, so a failed import leaves no row, no
// managed file and no ".part" file.
//
// Errors, in the order checked:
//   Validation "the selected attachment is not a file"            missing, a folder, a device
//   Validation "the attachment file name is not valid Unicode"
//   Validation "the attachment requires a supported extension"     no dot, or only a leading one
//   Validation "the attachment type is not supported"              not in the table
//   Filesystem                                                     size unreadable
//   Validation "the attachment must be between 1 byte and 100 MB"
//   Internal "the application data folder is unavailable"          no folder given
//   Filesystem (folder, copy, rename; "the attachment copy did not complete" for a byte count
//   that differs from the size)
//   the registration's errors
//
// Thread-safety: takes the database lock only inside the registration; REQUIRES the caller not
// to hold it.
#pragma once

#include <filesystem>
#include <optional>

#include "application/templates/template_records.h"
#include "domain/app_error.h"
#include "domain/clock.h"
#include "infrastructure/database/database.h"

namespace lumapost::templates {

// `attachments_folder` is DataFolders::attachments_folder(); none when set-up resolved no folder.
[[nodiscard]] Result<ReusableAttachmentRecord> import_reusable_attachment_file(
    Database& database, const Clock& clock, const std::optional<std::filesystem::path>& attachments_folder,
    const std::filesystem::path& picked);

}  // namespace lumapost::templates
