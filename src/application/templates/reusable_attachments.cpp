/*
 * Registers an imported attachment and lists recent ones. register_reusable_attachment validates
 * the input before taking any lock, then inserts the row and its audit row in one transaction, and
 * reads the row back under a second lock. All three SQL texts pin workspace_id to 'local'.
 * read_attachment_row serves both the single read and the list, because both select the same six
 * columns in the same order.
 */
#include "application/templates/reusable_attachments.h"

#include <filesystem>

#include "application/templates/template_rules.h"
#include "domain/ids.h"
#include "infrastructure/database/row_reads.h"
#include "infrastructure/database/row_writes.h"
#include "infrastructure/text/text_rules.h"

namespace lumapost::templates {
namespace {

// The seven placeholders take id, file name, path, MIME type, size, kind and time, in the order
// run_bound receives them; archived_at is always written NULL.
constexpr char kInsertAttachment[] =
    "INSERT INTO reusable_attachments (id, workspace_id, original_filename, safe_relative_path, mime_type, "
    "byte_size, kind, created_at, archived_at) VALUES (?1, 'local', ?2, ?3, ?4, ?5, ?6, ?7, NULL)";
constexpr char kReadAttachment[] =
    "SELECT id, original_filename, mime_type, byte_size, kind, created_at FROM reusable_attachments "
    "WHERE id = ?1 AND workspace_id = 'local'";
constexpr char kListAttachments[] =
    "SELECT id, original_filename, mime_type, byte_size, kind, created_at FROM reusable_attachments "
    "WHERE workspace_id = 'local' AND archived_at IS NULL ORDER BY created_at DESC, id DESC LIMIT 100";

// Both limits count code points, not bytes: a 255-character name made of two-byte characters
// passes although it is 510 bytes.
constexpr std::size_t kMaxFileNameCharacters = 255;
constexpr std::size_t kMaxMimeTypeCharacters = 120;

Status invalid(std::string_view detail) { return fail(AppError::validation(std::string(detail))); }

// Example: "templates/a.jpg" passes; "templates/../x" fails on its ".." component; "C:x" fails on
// ':' before any parsing.
bool stays_inside_storage(std::string_view path) {
  if (path.empty() || path.find('\\') != std::string_view::npos || path.find(':') != std::string_view::npos) {
    return false;
  }
  // The '\' and ':' tests above come first because on POSIX std::filesystem treats '\' as an
  // ordinary character and "C:" as a plain name, so the parse alone would not catch them.
  const std::filesystem::path relative(path);
  if (relative.is_absolute() || relative.has_root_path()) return false;
  for (const auto& part : relative) {
    // A trailing '/' yields an empty component; "." and ".." would leave or blur the folder.
    if (part.empty() || part == "." || part == "..") return false;
  }
  return true;
}

bool is_attachment_kind(std::string_view kind) {
  return kind == "document" || kind == "image" || kind == "video" || kind == "voice";
}

// Stops at the first failing check, so an input with both a bad name and a bad path reports only
// the name. Trimming is used only for the blank test; the stored name keeps its spaces.
Status check_registration(const AttachmentRegistration& input) {
  if (trim_text(input.original_file_name).empty() ||
      count_code_points(input.original_file_name) > kMaxFileNameCharacters) {
    return invalid("invalid attachment file name");
  }
  if (!stays_inside_storage(input.safe_relative_path)) {
    return invalid("attachment path must remain inside controlled storage");
  }
  // A size of 0 fails and exactly 104857600 passes. The MIME type is not compared with
  // kAttachmentTypes, so any non-blank text of up to 120 characters is accepted.
  if (input.byte_size < 1 || input.byte_size > kMaxAttachmentBytes || !is_attachment_kind(input.kind) ||
      trim_text(input.mime_type).empty() ||
      count_code_points(input.mime_type) > kMaxMimeTypeCharacters) {
    return invalid("invalid attachment metadata");
  }
  return {};
}

// Columns map by position (0 id, 1 file name, 2 MIME type, 3 size, 4 kind, 5 created_at) onto the
// record's members in their declared order.
Result<ReusableAttachmentRecord> read_attachment_row(const db::Statement& row) {
  return ReusableAttachmentRecord{row.column_text(0),  row.column_text(1), row.column_text(2),
                                  row.column_int64(3), row.column_text(4), row.column_int64(5)};
}

}  // namespace

// The extension must come without its dot: ".jpg" lower-cases to ".jpg" and matches no row.
std::optional<AttachmentType> find_attachment_type(std::string_view extension) {
  const std::string lowered = ascii_lowercase(extension);
  for (const AttachmentType& type : kAttachmentTypes) {
    if (type.extension == lowered) return type;
  }
  return std::nullopt;
}

Result<ReusableAttachmentRecord> register_reusable_attachment(Database& database, const AttachmentRegistration& input,
                                                              const Clock& clock) {
  LP_TRY_STATUS(check_registration(input));
  const std::string id = new_uuid_v7(clock);
  // The same `now` goes to created_at and to the audit row, so the two carry the same time.
  const std::int64_t now = clock.now_ms();
  {
    auto db = database.lock();
    LP_TRY(auto tx, db::Transaction::begin(*db, db::TransactionMode::kDeferred));
    LP_TRY_STATUS(db::run_bound(*db, kInsertAttachment, id, input.original_file_name, input.safe_relative_path,
                                input.mime_type, input.byte_size, input.kind, now));
    LP_TRY_STATUS(
        record_template_audit_event(*db, clock, "reusable_attachment.imported", "reusable_attachment", id, now));
    LP_TRY_STATUS(tx.commit());
  }
  // Another caller can act between the two locks, which is why the read-back can report NotFound.
  auto db = database.lock();
  return db::query_found(*db, kReadAttachment, {id}, read_attachment_row);
}

Result<std::vector<ReusableAttachmentRecord>> query_reusable_attachments(Database& database) {
  auto db = database.lock();
  LP_TRY(auto list, db->prepare(kListAttachments));
  return db::collect_rows<ReusableAttachmentRecord>(list, read_attachment_row);
}

}  // namespace lumapost::templates
