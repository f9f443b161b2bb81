// Reusable attachments: the rows of `reusable_attachments` that name a managed copy of a file
// under the attachment folder (DataFolders::attachments_folder()), and the extension table that
// decides a file's kind and MIME type. Import (attachment_import.h) copies the file and then
// registers it here; nothing archives, changes or deletes an attachment.
//
// Thread-safety: the operations taking `Database&` lock it themselves (REQUIRES the caller not to
// hold it); find_attachment_type is pure.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "application/templates/template_records.h"
#include "domain/app_error.h"
#include "domain/clock.h"
#include "infrastructure/database/database.h"

namespace lumapost::templates {

// The largest file an attachment may hold: 100 MiB.
inline constexpr std::int64_t kMaxAttachmentBytes = 104'857'600;

struct AttachmentType {
  std::string_view extension;  // lower case, without the dot
  std::string_view kind;       // "image", "video", "voice" or "document"
  std::string_view mime_type;
};

// The 19 supported extensions, in the order the open dialog lists them.
inline constexpr std::array<AttachmentType, 19> kAttachmentTypes{{
    {"jpg", "image", "image/jpeg"},
    {"jpeg", "image", "image/jpeg"},
    {"png", "image", "image/png"},
    {"webp", "image", "image/webp"},
    {"mp4", "video", "video/mp4"},
    {"3gp", "video", "video/3gpp"},
    {"aac", "voice", "audio/aac"},
    {"mp3", "voice", "audio/mpeg"},
    {"m4a", "voice", "audio/mp4"},
    {"ogg", "voice", "audio/ogg"},
    {"amr", "voice", "audio/amr"},
    {"pdf", "document", "application/pdf"},
    {"txt", "document", "text/plain"},
    {"doc", "document", "application/msword"},
    {"docx", "document", "application/vnd.openxmlformats-officedocument.wordprocessingml.document"},
    {"xls", "document", "application/vnd.ms-excel"},
    {"xlsx", "document", "application/vnd.openxmlformats-officedocument.spreadsheetml.sheet"},
    {"ppt", "document", "application/vnd.ms-powerpoint"},
    {"pptx", "document", "application/vnd.openxmlformats-officedocument.presentationml.presentation"},
}};

// The table's row for `extension` once its ASCII letters are lower-cased ("JPG" finds "jpg");
// none for anything else.
std::optional<AttachmentType> find_attachment_type(std::string_view extension);

struct AttachmentRegistration {
  std::string original_file_name;  // the picked file's name, e.g. "PHOTO.JPG"
  std::string safe_relative_path;  // below the attachment folder, e.g. "templates/<uuid>.jpg"
  std::string mime_type;
  std::string kind;
  std::int64_t byte_size = 0;
};

// Checks, in order, each a Validation error:
//   file name blank after trimming or over 255 characters  "invalid attachment file name"
//   path absolute, with '\' or ':', or with a root, "." or ".." component
//                                                          "attachment path must remain inside controlled storage"
//   size outside 1..kMaxAttachmentBytes, kind not one of the four, MIME type blank or over 120
//   characters                                             "invalid attachment metadata"
// Then inserts the row and its "reusable_attachment.imported" audit row in one transaction and
// answers the row read back under a new lock (NotFound if it is gone). A database failure,
// such as the insert trigger refusing a ".." inside a file name, leaves no row and no audit row.
[[nodiscard]] Result<ReusableAttachmentRecord> register_reusable_attachment(Database& database,
                                                                            const AttachmentRegistration& input,
                                                                            const Clock& clock);

// The newest 100 attachments that are not archived, newest first, ties by id descending.
[[nodiscard]] Result<std::vector<ReusableAttachmentRecord>> query_reusable_attachments(Database& database);

}  // namespace lumapost::templates
