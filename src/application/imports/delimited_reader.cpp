/*
 * Splits delimited text into records. DelimitedReader pulls bytes from a ByteSource into its fixed
 * buffer through peek and take. next walks those bytes with a quoted/at-field-start state, and
 * append and end_cell gather each cell in cell_ before moving it into the record. The buffer
 * position, the end flag and any partial byte-order mark left in cell_ carry over between calls to
 * next.
 */
#include "application/imports/delimited_reader.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "infrastructure/text/unicode_text.h"

namespace lumapost::imports {

Result<std::size_t> MemoryByteSource::read(std::span<char> out) {
  // The view is advanced past the copied bytes, so once it is empty every read returns 0.
  const std::size_t n = std::min(out.size(), bytes_.size());
  std::memcpy(out.data(), bytes_.data(), n);
  bytes_.remove_prefix(n);
  return n;
}

FileByteSource::~FileByteSource() {
  if (file_ != nullptr) std::fclose(file_);
}

Result<std::size_t> FileByteSource::read(std::span<char> out) {
  // A short count without an error is passed on as is; the reader treats only 0 as the end.
  const std::size_t n = std::fread(out.data(), 1, out.size(), file_);
  if (n == 0 && std::ferror(file_) != 0) {
    return fail(AppError::from_filesystem(std::error_code(errno, std::generic_category()), "read import file"));
  }
  return n;
}

Result<int> DelimitedReader::peek() {
  // The buffer is refilled only once it is used up. ended_ latches, so the source is not read
  // again after it has returned 0.
  if (at_ == filled_ && !ended_) {
    LP_TRY(filled_, source_.read(buffer_));
    at_ = 0;
    ended_ = filled_ == 0;
  }
  if (at_ == filled_) return -1;
  return static_cast<unsigned char>(buffer_[at_]);
}

Result<int> DelimitedReader::take() {
  LP_TRY(const int c, peek());
  if (c != -1) ++at_;
  return c;
}

void DelimitedReader::append(DelimitedRecord&, char byte) {
  // Bytes past the limit are dropped, but the rest of the cell is still consumed.
  if (cell_.size() < kMaxKeptCellBytes) cell_.push_back(byte);
}

void DelimitedReader::end_cell(DelimitedRecord& record) {
  if (!is_well_formed_utf8(cell_)) {
    // A cell cut at the keeping limit may end inside a character; only whole bytes judge it.
    const bool cut = cell_.size() >= kMaxKeptCellBytes;
    if (!cut) record.readable = false;
  }
  // Cells past kMaxKeptCells are not kept but are still counted. A 150-cell row reports cell_count
  // 150 with 101 cells kept.
  if (record.cells.size() < kMaxKeptCells) record.cells.push_back(std::move(cell_));
  ++record.cell_count;
  cell_.clear();
}

Result<bool> DelimitedReader::next(DelimitedRecord& record) {
  record.cells.clear();
  record.cell_count = 0;
  record.readable = true;
  cell_.clear();
  if (!started_) {
    started_ = true;
    // One byte-order mark at the very start belongs to the encoding, not to the first header.
    constexpr std::string_view kMark = "\xEF\xBB\xBF";
    LP_TRY(int c, peek());
    if (c == 0xEF) {
      std::size_t matched = 0;
      // A partial mark is not skipped. For input EF BB 'a', the two matched bytes go back into
      // cell_ as the start of the first cell.
      while (matched < kMark.size()) {
        LP_TRY(c, peek());
        if (c != static_cast<unsigned char>(kMark[matched])) break;
        ++at_;
        ++matched;
      }
      for (std::size_t i = 0; i < matched && matched < kMark.size(); ++i) cell_.push_back(kMark[i]);
    }
  }
  // Empty lines are no records.
  for (;;) {
    LP_TRY(const int c, peek());
    // A non-empty cell_ here means a partial mark was pushed back. Even at the end of input that
    // still makes a one-cell record.
    if (c == -1 && cell_.empty()) return false;
    if ((c != '\n' && c != '\r') || !cell_.empty()) break;
    ++at_;
  }
  bool quoted = false;
  bool at_field_start = cell_.empty();
  for (;;) {
    int c = 0;
    if (at_ < filled_) {
      c = static_cast<unsigned char>(buffer_[at_++]);  // the buffer at hand needs no read
    } else {
      LP_TRY(c, take());
    }
    if (c == -1) break;
    const char byte = static_cast<char>(c);
    if (quoted) {
      if (byte != '"') {
        append(record, byte);
        continue;
      }
      // A doubled quote inside quotes stands for one quote character. Any other byte after the
      // quote ends the quoted part.
      LP_TRY(const int after, peek());
      if (after == '"') {
        ++at_;
        append(record, '"');
      } else {
        quoted = false;
      }
      continue;
    }
    // A quote counts only as the first byte of a field, so in "ab"c" the middle quote is literal.
    if (at_field_start && byte == '"') {
      quoted = true;
      at_field_start = false;
      continue;
    }
    at_field_start = false;
    if (byte == delimiter_) {
      end_cell(record);
      at_field_start = true;
      continue;
    }
    if (byte == '\n') break;
    if (byte == '\r') {
      LP_TRY(const int after, peek());
      // CR LF is consumed as one break, so it does not leave an empty line behind.
      if (after == '\n') ++at_;
      break;
    }
    append(record, byte);
  }
  // The last cell is always closed, so the line "a," gives two cells, the second of them empty.
  end_cell(record);
  return true;
}

}  // namespace lumapost::imports
