#include "platform/file_writeback.h"

#include <fcntl.h>
#include <unistd.h>

#include <utility>

namespace lumapost {

FileWriteback FileWriteback::of(const std::filesystem::path& path) {
  if (path.empty()) return {};
  return FileWriteback(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
}

FileWriteback& FileWriteback::operator=(FileWriteback&& other) noexcept {
  if (this != &other) {
    if (fd_ >= 0) ::close(fd_);
    fd_ = std::exchange(other.fd_, -1);
  }
  return *this;
}

FileWriteback::~FileWriteback() {
  if (fd_ >= 0) ::close(fd_);
}

void FileWriteback::start() const {
  // Offset 0 and length 0: the whole file, however long it has grown; only dirty pages are sent.
  if (fd_ >= 0) (void)::sync_file_range(fd_, 0, 0, SYNC_FILE_RANGE_WRITE);
}

}  // namespace lumapost
