/*
 * Takes the lock with flock on a lock file it creates when needed, and the handle keeps the
 * descriptor open, since the lock lasts exactly as long as that descriptor.
 */
#include "platform/data_folder_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>

namespace lumapost {

Result<DataFolderLock> DataFolderLock::acquire(const std::filesystem::path& folder) {
  std::error_code ec;
  std::filesystem::create_directories(folder, ec);
  if (ec) return fail(AppError::from_filesystem(ec, "create data folder"));
  const std::filesystem::path file = folder / "lumapost.lock";
  int fd = ::open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  if (fd < 0) return fail(AppError::from_filesystem(std::error_code(errno, std::system_category()), "open lock file"));
  if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    // Saved before close, which may overwrite errno.
    const int error = errno;
    ::close(fd);
    // With LOCK_NB a lock held elsewhere fails at once with EWOULDBLOCK rather than waiting for
    // it.
    if (error == EWOULDBLOCK) return fail(AppError::conflict("data folder is in use by another Lumapost process"));
    return fail(AppError::from_filesystem(std::error_code(error, std::system_category()), "lock data folder"));
  }
  return DataFolderLock(fd);
}

DataFolderLock::~DataFolderLock() {
  if (fd_ >= 0) ::close(fd_);  // closing releases the lock
}

}  // namespace lumapost
