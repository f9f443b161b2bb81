/*
 * Owns a read-only POSIX descriptor so a file's bytes can be streamed: open makes it, read and
 * seek serve the transfer callbacks, and the destructor closes it unless a move left it at -1.
 */
#include "infrastructure/http/file_source.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

namespace lumapost {

Result<FileSource> FileSource::open(const std::filesystem::path& path) {
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return fail(AppError::from_filesystem(std::error_code(errno, std::generic_category()), "open attachment"));
  return FileSource(fd);
}

FileSource::~FileSource() {
  if (fd_ >= 0) ::close(fd_);
}

std::ptrdiff_t FileSource::read(char* buffer, std::size_t size) {
  // A read interrupted by a signal is retried; any other error returns -1.
  for (;;) {
    ssize_t n = ::read(fd_, buffer, size);
    if (n >= 0) return n;
    if (errno != EINTR) return -1;
  }
}

bool FileSource::seek(std::int64_t offset) { return ::lseek(fd_, offset, SEEK_SET) == offset; }

}  // namespace lumapost
