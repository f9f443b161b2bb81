// Early writeback: asks the kernel to start writing a file's dirty pages to storage now, without
// waiting for it. A later fsync of the file then finds little left to write. It changes nothing
// about what is durable when; it only moves the device's work off the moment of the sync.
//
// On Linux sync_file_range; a platform without such a call implements start() as nothing, and the
// sync then does all the work, as before. The file is opened read-only on a descriptor of its own,
// so this never writes to it.
//
// Thread-safety: none needed for start(): it touches no state but the descriptor.
#pragma once

#include <filesystem>

namespace lumapost {

class FileWriteback {
 public:
  // For the file at `path`; one that cannot be opened (absent, no right) gives a writeback that
  // does nothing.
  static FileWriteback of(const std::filesystem::path& path);
  FileWriteback() = default;
  FileWriteback(FileWriteback&& other) noexcept : fd_(other.fd_) { other.fd_ = -1; }
  FileWriteback& operator=(FileWriteback&& other) noexcept;
  FileWriteback(const FileWriteback&) = delete;
  FileWriteback& operator=(const FileWriteback&) = delete;
  ~FileWriteback();

  // Starts the writeback of every page of the file dirty now. Advisory: a failure is dropped,
  // since the sync that follows writes what this did not and reports the fault itself.
  void start() const;
  bool is_open() const { return fd_ >= 0; }

 private:
  explicit FileWriteback(int fd) : fd_(fd) {}
  int fd_ = -1;
};

}  // namespace lumapost
