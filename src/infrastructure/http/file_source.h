// FileSource: a file opened for reading, handed to a request so its bytes are streamed from disk
// rather than held in memory.
//
// Thread-safety: one request reads it at a time; not for concurrent use.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>

#include "domain/app_error.h"

namespace lumapost {

class FileSource {
 public:
  // Opens `path` for reading; FILESYSTEM_ERROR with the operating system's error otherwise.
  [[nodiscard]] static Result<FileSource> open(const std::filesystem::path& path);

  FileSource(FileSource&& other) noexcept : fd_(other.fd_) { other.fd_ = -1; }
  FileSource& operator=(FileSource&&) = delete;
  FileSource(const FileSource&) = delete;
  ~FileSource();

  // Reads up to `size` bytes; 0 at the end of the file, -1 on a read failure.
  std::ptrdiff_t read(char* buffer, std::size_t size);
  // Moves the read position to `offset` from the start; false on failure.
  bool seek(std::int64_t offset);

 private:
  explicit FileSource(int fd) : fd_(fd) {}
  int fd_;
};

}  // namespace lumapost
