// The delimited-text reader of the import: CSV and tab-separated records, one at a time, from a
// byte source read through an 8 KiB buffer, so memory stays flat in the file's size.
//
// Rules: one UTF-8 byte-order mark at the very start is skipped; fields are split at the
// delimiter byte; a record ends at LF, CR or CR LF; an empty line is no record; a field that
// begins with '"' is quoted (delimiters and line breaks inside are text, "" is one quote, text
// after the closing quote up to the next delimiter or line end is appended; an unclosed quote
// runs to the end); any other '"' is an ordinary character; fields are not trimmed.
//
// Each record's cells are checked to be well-formed UTF-8. To bound memory, a cell keeps at most
// kMaxKeptCellBytes bytes (enough to know it breaks the 20,000-character limit) and a record at
// most kMaxKeptCells cells (enough to know it breaks the 100-cell limit).
//
// Thread-safety: one reader per thread.
#pragma once

#include <array>
#include <cstddef>
#include <cstdio>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "domain/app_error.h"

namespace lumapost::imports {

// Bytes to read: a file or a text already in memory.
class ByteSource {
 public:
  virtual ~ByteSource() = default;
  // Fills up to `out.size()` bytes; 0 at the end. A read failure is a Filesystem error.
  [[nodiscard]] virtual Result<std::size_t> read(std::span<char> out) = 0;
};

class MemoryByteSource final : public ByteSource {
 public:
  explicit MemoryByteSource(std::string_view bytes) : bytes_(bytes) {}
  Result<std::size_t> read(std::span<char> out) override;

 private:
  std::string_view bytes_;
};

// Owns an open file; closes it when destroyed.
class FileByteSource final : public ByteSource {
 public:
  explicit FileByteSource(std::FILE* file) : file_(file) {}
  FileByteSource(const FileByteSource&) = delete;
  FileByteSource& operator=(const FileByteSource&) = delete;
  ~FileByteSource() override;
  Result<std::size_t> read(std::span<char> out) override;

 private:
  std::FILE* file_;
};

inline constexpr std::size_t kReadBufferBytes = 8 * 1024;
inline constexpr std::size_t kMaxKeptCells = 101;
inline constexpr std::size_t kMaxKeptCellBytes = 4 * 20'000 + 4;

struct DelimitedRecord {
  std::vector<std::string> cells;  // at most kMaxKeptCells
  std::size_t cell_count = 0;      // all cells, also those not kept
  bool readable = true;            // false: a cell is not well-formed UTF-8
};

class DelimitedReader {
 public:
  DelimitedReader(ByteSource& source, char delimiter) : source_(source), delimiter_(delimiter) {}

  // The next record into `record`: true when one was read, false at the end of the input, or the
  // source's read failure.
  [[nodiscard]] Result<bool> next(DelimitedRecord& record);

 private:
  // The next byte, or -1 at the end.
  [[nodiscard]] Result<int> take();
  [[nodiscard]] Result<int> peek();
  void append(DelimitedRecord& record, char byte);
  void end_cell(DelimitedRecord& record);

  ByteSource& source_;
  char delimiter_;
  std::array<char, kReadBufferBytes> buffer_{};
  std::size_t at_ = 0;
  std::size_t filled_ = 0;
  bool started_ = false;
  bool ended_ = false;
  std::string cell_;
};

}  // namespace lumapost::imports
