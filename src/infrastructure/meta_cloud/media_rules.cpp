/*
 * Decides how an attachment may go out as a Meta media message and locates its file inside the
 * managed attachment folder. check_media_attachment checks the metadata and caption length, then
 * takes the first table row matching kind, MIME type and size. That row gives the message type,
 * the caption permission and the voice flag. resolve_managed_attachment splits the stored path
 * into plain segments and canonicalizes both folder and file. The file must lie within the folder
 * component by component, be a regular file and have the recorded size.
 */
#include "infrastructure/meta_cloud/media_rules.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <system_error>

#include "infrastructure/text/text_rules.h"

namespace lumapost::meta {
namespace {

constexpr std::int64_t kMiB = 1024 * 1024;

struct MediaRow {
  std::string_view kind;
  std::string_view mime;
  std::int64_t max_bytes;
  std::string_view message_type;
  bool caption;
  bool voice;
};

// Size is part of each row, so an image/png of 6,000,000 bytes, above 5,242,880, finds no row and
// fails exactly like an unknown type. image/webp goes out as a sticker of at most 102,400 bytes.
constexpr std::array<MediaRow, 18> kMediaRows{{
    {"image", "image/png", 5 * kMiB, "image", true, false},
    {"image", "image/jpeg", 5 * kMiB, "image", true, false},
    {"image", "image/webp", 100 * 1024, "sticker", false, false},
    {"video", "video/mp4", 16 * kMiB, "video", true, false},
    {"video", "video/3gpp", 16 * kMiB, "video", true, false},
    {"voice", "audio/aac", 16 * kMiB, "audio", false, false},
    {"voice", "audio/mp4", 16 * kMiB, "audio", false, false},
    {"voice", "audio/mpeg", 16 * kMiB, "audio", false, false},
    {"voice", "audio/amr", 16 * kMiB, "audio", false, false},
    {"voice", "audio/ogg", 16 * kMiB, "audio", false, true},
    {"document", "text/plain", 100 * kMiB, "document", true, false},
    {"document", "application/pdf", 100 * kMiB, "document", true, false},
    {"document", "application/msword", 100 * kMiB, "document", true, false},
    {"document", "application/vnd.ms-excel", 100 * kMiB, "document", true, false},
    {"document", "application/vnd.ms-powerpoint", 100 * kMiB, "document", true, false},
    {"document", "application/vnd.openxmlformats-officedocument.wordprocessingml.document", 100 * kMiB, "document", true, false},
    {"document", "application/vnd.openxmlformats-officedocument.spreadsheetml.sheet", 100 * kMiB, "document", true, false},
    {"document", "application/vnd.openxmlformats-officedocument.presentationml.presentation", 100 * kMiB, "document", true,
     false},
}};

AppError outside() { return AppError::validation("the attachment path is outside managed storage"); }

bool is_drive_prefix(std::string_view segment) {
  return segment.size() >= 2 && segment[1] == ':' && std::isalpha(static_cast<unsigned char>(segment[0]));
}

// The plain segments of a stored relative path; both separators count, so that paths written
// on another system cannot smuggle a root, a drive or a share in.
std::optional<std::filesystem::path> plain_relative_path(std::string_view stored) {
  if (stored.empty() || stored.front() == '/' || stored.front() == '\\') return std::nullopt;
  std::filesystem::path out;
  bool first = true;
  std::size_t at = 0;
  // The loop runs while at <= size so the text after the last separator is read too. Example:
  // "a//b/./c/" gives a/b/c, while "./a", "C:/x" and "a/../b" are refused.
  while (at <= stored.size()) {
    std::size_t end = std::min(stored.find_first_of("/\\", at), stored.size());
    std::string_view segment = stored.substr(at, end - at);
    at = end + 1;
    if (first && (segment == "." || is_drive_prefix(segment))) return std::nullopt;
    first = false;
    if (segment == "..") return std::nullopt;
    if (segment.empty() || segment == ".") continue;
    out /= std::string(segment);
  }
  if (out.empty()) return std::nullopt;
  return out;
}

bool is_inside(const std::filesystem::path& folder, const std::filesystem::path& file) {
  auto f = folder.begin();
  auto p = file.begin();
  // Compares whole path elements, so a file under /data/attx is not inside /data/att, though a
  // string-prefix test would say it is. The file must also have an element left over, so the
  // folder itself does not count as inside.
  for (; f != folder.end(); ++f, ++p) {
    if (p == file.end() || *f != *p) return false;
  }
  return p != file.end();
}

bool is_token(std::string_view text) {
  return !text.empty() && std::all_of(text.begin(), text.end(), [](unsigned char c) {
    return std::isalnum(c) || std::strchr("!#$%&'*+-.^_`|~", c) != nullptr;
  });
}

}  // namespace

Result<MediaSendForm> check_media_attachment(const MessagingAttachment& a, std::string_view caption) {
  if (trim_unicode(a.original_file_name).empty() || count_code_points(a.original_file_name) > 255 || a.byte_size < 1) {
    return fail(AppError::validation("the attachment metadata is invalid"));
  }
  if (count_code_points(caption) > 1024) return fail(AppError::validation("media captions are limited to 1024 characters"));
  const MediaRow* row = nullptr;
  // Kind and MIME type are compared byte for byte, so "IMAGE/PNG" matches no row; the first
  // matching row wins.
  auto matches = [&](const MediaRow& r) { return r.kind == a.kind && r.mime == a.mime_type && a.byte_size <= r.max_bytes; };
  auto found = std::find_if(kMediaRows.begin(), kMediaRows.end(), matches);
  if (found != kMediaRows.end()) row = &*found;
  if (row == nullptr) return fail(AppError::transport_unavailable("META_MEDIA_TYPE_OR_SIZE_UNSUPPORTED"));
  // Applies to every row without caption permission: the sticker row and all audio rows.
  if (!row->caption && !caption.empty()) {
    return fail(AppError::validation("voice and sticker messages cannot include a caption"));
  }
  return MediaSendForm{std::string(row->message_type), row->caption, row->voice};
}

Result<std::filesystem::path> resolve_managed_attachment(const std::filesystem::path& folder,
                                                         const MessagingAttachment& attachment) {
  auto relative = plain_relative_path(attachment.stored_relative_path);
  if (!relative) return fail(outside());
  std::error_code ec;
  // Both paths are canonicalized, which follows links and requires that they exist, so the
  // containment test compares resolved paths. A missing file ends here with a file-system error,
  // while a link inside the folder that leads out fails the containment check below.
  auto canonical_folder = std::filesystem::canonical(folder, ec);
  if (ec) return fail(AppError::from_filesystem(ec, "resolve attachment folder"));
  auto canonical_file = std::filesystem::canonical(canonical_folder / *relative, ec);
  if (ec) return fail(AppError::from_filesystem(ec, "resolve attachment"));
  if (!is_inside(canonical_folder, canonical_file)) return fail(outside());
  auto status = std::filesystem::status(canonical_file, ec);
  if (ec) return fail(AppError::from_filesystem(ec, "examine attachment"));
  if (!std::filesystem::is_regular_file(status)) return fail(outside());
  auto size = std::filesystem::file_size(canonical_file, ec);
  if (ec) return fail(AppError::from_filesystem(ec, "examine attachment"));
  // A byte_size below 1 is compared as 0 rather than cast, since casting a negative value would
  // wrap it to a huge unsigned number.
  std::uint64_t recorded = attachment.byte_size < 1 ? 0 : static_cast<std::uint64_t>(attachment.byte_size);
  if (size != recorded) return fail(AppError::validation("the attachment size changed after it was imported"));
  return canonical_file;
}

bool is_valid_content_type(std::string_view mime) {
  // Splits at the first slash, so "a/b/c" fails because '/' is not a token character. "text/plain;
  // charset=utf-8" fails for its ';' and space.
  auto slash = mime.find('/');
  return slash != std::string_view::npos && is_token(mime.substr(0, slash)) && is_token(mime.substr(slash + 1));
}

}  // namespace lumapost::meta
