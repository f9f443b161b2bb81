/*
 * Replaces a file's content in one step. The bytes go into a temporary file made by mkstemp beside
 * the destination, which is then set to 0644 and flushed, and rename installs it over the
 * destination. On any failure the temporary is unlinked, and the error records the failed step
 * with the errno captured at that point.
 */
#include "platform/replace_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>

namespace lumapost {
namespace {

FileReplaceError os_error(const char* step, int error) { return {std::error_code(error, std::generic_category()), step}; }

bool write_all(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t written = ::write(fd, bytes.data(), bytes.size());
    if (written < 0 && errno == EINTR) continue;
    // A zero-byte write also counts as failure, so the loop cannot spin without making progress.
    if (written <= 0) return false;
    bytes.remove_prefix(static_cast<std::size_t>(written));
  }
  return true;
}

}  // namespace

std::expected<void, FileReplaceError> replace_file(const std::filesystem::path& destination, std::string_view bytes) {
  // A bare file name has no parent, so the temporary goes in the current directory, next to the
  // destination, where rename can move it.
  const std::filesystem::path folder = destination.has_parent_path() ? destination.parent_path() : ".";
  std::string temporary = (folder / ".lumapost-save-XXXXXX").string();
  const int fd = ::mkstemp(temporary.data());
  if (fd < 0) return std::unexpected(os_error("create", errno));
  // mkstemp makes the file 0600; a saved file is an ordinary user file.
  const bool written = ::fchmod(fd, 0644) == 0 && write_all(fd, bytes) && ::fsync(fd) == 0;
  const int write_errno = errno;
  const bool closed = ::close(fd) == 0;
  if (!written || !closed) {
    ::unlink(temporary.c_str());
    return std::unexpected(os_error("write", written ? errno : write_errno));
  }
  if (::rename(temporary.c_str(), destination.c_str()) != 0) {
    const int rename_errno = errno;
    ::unlink(temporary.c_str());
    return std::unexpected(os_error("install", rename_errno));
  }
  return {};
}

}  // namespace lumapost
