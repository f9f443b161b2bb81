/*
 * Checks a picked file, streams it into the managed templates folder under a fresh name and
 * registers it. The exported function does every check that needs no disk change before it creates
 * the folder. stream_copy then writes a ".part" file through write_all, and a FileDescriptor owns
 * each descriptor. Only a copy whose byte count equals the size read earlier is renamed into
 * place. remove_quietly deletes the partial or final file after a failure and drops its own
 * errors, so the caller gets the failure that caused the removal.
 */
#include "application/templates/attachment_import.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <system_error>
#include <vector>

#include "application/templates/reusable_attachments.h"
#include "domain/ids.h"
#include "infrastructure/text/text_rules.h"
#include "infrastructure/text/unicode_text.h"

namespace lumapost::templates {
namespace {

namespace fs = std::filesystem;

// Each read asks for up to 65536 bytes: a 150 KiB file (153600 bytes) takes reads of 65536, 65536
// and 22528, then a zero-length read that ends the loop.
constexpr std::size_t kCopyBufferBytes = 64 * 1024;

// Must be called straight after the failing system call, before anything else can change errno.
AppError errno_error(const char* context) {
  return AppError::from_filesystem(std::error_code(errno, std::generic_category()), context);
}

// Closes the descriptor when it goes out of scope.
class FileDescriptor {
 public:
  explicit FileDescriptor(int fd) : fd_(fd) {}
  FileDescriptor(const FileDescriptor&) = delete;
  FileDescriptor& operator=(const FileDescriptor&) = delete;
  ~FileDescriptor() {
    // A negative descriptor means never opened or already released by close(), so no number is
    // closed twice.
    if (fd_ >= 0) ::close(fd_);
  }
  int get() const { return fd_; }
  // Closes now, so a failed close (a full disk reported late) is seen.
  bool close() {
    // The object is emptied before ::close runs, so the destructor does not close the number again
    // even when this close fails.
    const int fd = fd_;
    fd_ = -1;
    return ::close(fd) == 0;
  }

 private:
  int fd_;
};

Status write_all(int fd, const char* data, std::size_t size) {
  while (size > 0) {
    // write may store fewer bytes than asked; the loop moves past what was written until all size
    // bytes are out.
    const ssize_t written = ::write(fd, data, size);
    if (written < 0) {
      // A write interrupted by a signal is retried from the same position.
      if (errno == EINTR) continue;
      return fail(errno_error("write attachment copy"));
    }
    data += written;
    size -= static_cast<std::size_t>(written);
  }
  return {};
}

// Copies `from` into the new file `to`; answers the number of bytes copied.
Result<std::int64_t> stream_copy(const fs::path& from, const fs::path& to) {
  FileDescriptor source(::open(from.c_str(), O_RDONLY | O_CLOEXEC));
  if (source.get() < 0) return fail(errno_error("open attachment"));
  // O_EXCL makes creation fail when the name already exists, so an existing file is never
  // overwritten; 0600 leaves the copy readable and writable by its owner only.
  FileDescriptor target(::open(to.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600));
  if (target.get() < 0) return fail(errno_error("create attachment copy"));
  std::vector<char> buffer(kCopyBufferBytes);
  std::int64_t copied = 0;
  while (true) {
    const ssize_t got = ::read(source.get(), buffer.data(), buffer.size());
    if (got < 0) {
      if (errno == EINTR) continue;
      return fail(errno_error("read attachment"));
    }
    // A zero-length read means end of file.
    if (got == 0) break;
    LP_TRY_STATUS(write_all(target.get(), buffer.data(), static_cast<std::size_t>(got)));
    copied += got;
  }
  // An early return leaves both descriptors to the destructors and the partial file to the caller,
  // who removes it.
  if (!target.close()) return fail(errno_error("close attachment copy"));
  return copied;
}

// A missing file or a failed removal is ignored, so cleanup never replaces the error being
// returned.
void remove_quietly(const fs::path& path) {
  std::error_code ignored;
  fs::remove(path, ignored);
}

// The text after the last dot of the file name; none without a dot or with only a leading one.
std::optional<std::string> extension_of(const std::string& file_name) {
  // For example, "Report.PDF" gives "PDF", ".profile" has its only dot at position 0 and gives
  // none, and "archive." gives an empty extension.
  const auto dot = file_name.rfind('.');
  if (dot == std::string::npos || dot == 0) return std::nullopt;
  return file_name.substr(dot + 1);
}

}  // namespace

Result<ReusableAttachmentRecord> import_reusable_attachment_file(Database& database, const Clock& clock,
                                                                 const std::optional<fs::path>& attachments_folder,
                                                                 const fs::path& picked) {
  std::error_code ec;
  // With an error code, a missing path gives false instead of throwing; a link is judged by the
  // file it leads to.
  if (!fs::is_regular_file(picked, ec)) return fail(AppError::validation("the selected attachment is not a file"));
  const std::string file_name = picked.filename().string();
  if (!is_well_formed_utf8(file_name)) {
    return fail(AppError::validation("the attachment file name is not valid Unicode"));
  }
  const std::optional<std::string> extension = extension_of(file_name);
  if (!extension) return fail(AppError::validation("the attachment requires a supported extension"));
  const std::optional<AttachmentType> type = find_attachment_type(*extension);
  if (!type) return fail(AppError::validation("the attachment type is not supported"));
  // This size is the one the copy must match, so a file that grows or shrinks during the copy
  // fails the later byte-count check.
  const std::uintmax_t size = fs::file_size(picked, ec);
  if (ec) return fail(AppError::from_filesystem(ec, "read attachment size"));
  // A zero-byte file is refused as well as one above the limit.
  if (size < 1 || size > static_cast<std::uintmax_t>(kMaxAttachmentBytes)) {
    return fail(AppError::validation("the attachment must be between 1 byte and 100 MB"));
  }
  if (!attachments_folder) return fail(AppError::internal("the application data folder is unavailable"));
  const fs::path folder = *attachments_folder / "templates";
  // An existing folder is not an error here.
  fs::create_directories(folder, ec);
  if (ec) return fail(AppError::from_filesystem(ec, "create attachment folder"));

  // The extension is lower-cased only in the managed name; file_name keeps the picked spelling for
  // registration, so "Photo.JPG" is stored as "<uuid>.jpg".
  const std::string copy_name = new_uuid_v7(clock) + "." + ascii_lowercase(*extension);
  const fs::path final_path = folder / copy_name;
  const fs::path partial_path = folder / (copy_name + ".part");
  auto copied = stream_copy(picked, partial_path);
  // A failed copy and a copy of the wrong length both remove the partial file; only the first
  // keeps its own error.
  if (!copied || *copied != static_cast<std::int64_t>(size)) {
    remove_quietly(partial_path);
    if (!copied) return fail(copied.error());
    return fail(AppError::from_filesystem(std::make_error_code(std::errc::io_error),
                                          "the attachment copy did not complete"));
  }
  // The final name appears only once the copy is complete, so it never points at a partial file.
  fs::rename(partial_path, final_path, ec);
  if (ec) {
    remove_quietly(partial_path);
    return fail(AppError::from_filesystem(ec, "rename attachment copy"));
  }
  auto registered = register_reusable_attachment(
      database,
      AttachmentRegistration{file_name, "templates/" + copy_name, std::string(type->mime_type), std::string(type->kind),
                             static_cast<std::int64_t>(size)},
      clock);
  // Removing the managed file when no row was written keeps disk and database in step; the
  // registration's result is returned unchanged.
  if (!registered) remove_quietly(final_path);
  return registered;
}

}  // namespace lumapost::templates
