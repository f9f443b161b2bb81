// DataFolderLock: an advisory lock on a data folder, held for the life of the process, so that
// two Lumapost processes never write one database. The lock is a file lock on
// "lumapost.lock" in the folder; the operating system releases it when the process ends,
// also after a crash, so a stale lock file never blocks a start.
//
// Thread-safety: a handle; move it, do not share it.
#pragma once

#include <filesystem>

#include "domain/app_error.h"

namespace lumapost {

class DataFolderLock {
 public:
  // Creates the folder when absent and takes the lock. Another process holding it gives
  // Conflict "data folder is in use by another Lumapost process"; other failures Filesystem.
  [[nodiscard]] static Result<DataFolderLock> acquire(const std::filesystem::path& folder);

  DataFolderLock(DataFolderLock&& other) noexcept : fd_(other.fd_) { other.fd_ = -1; }
  DataFolderLock& operator=(DataFolderLock&&) = delete;
  DataFolderLock(const DataFolderLock&) = delete;
  ~DataFolderLock();

 private:
  explicit DataFolderLock(int fd) : fd_(fd) {}
  int fd_;
};

}  // namespace lumapost
