/*
 * Tests DelimitedReader, which pulls records one at a time from a byte source and splits them into
 * cells on a chosen delimiter with double-quote rules. read_all drains a reader into plain string
 * lists, and a parameterized table covers the splitting rules: byte order mark, line breaks, empty
 * lines, quoting and invalid UTF-8. Further tests build inputs longer than kReadBufferBytes so
 * that quotes, delimiters and line breaks land on refill boundaries. The last test checks the
 * limits on how many cells and bytes a record keeps, while its cell count still covers every cell.
 */
#include "application/imports/delimited_reader.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/expected_matchers.h"

namespace lumapost::imports {
namespace {

using Records = std::vector<std::vector<std::string>>;

// Every record of `input`, or a marker record {"<unreadable>"} where one is not UTF-8.
Records read_all(std::string_view input, char delimiter = ',') {
  MemoryByteSource source(input);
  // The reader holds a reference to source, so source must outlive it; both are locals here.
  DelimitedReader reader(source, delimiter);
  Records records;
  DelimitedRecord record;
  for (;;) {
    auto more = reader.next(record);
    EXPECT_TRUE(more.has_value());
    // Stops on an error, which also fails the expectation above, or when next reports no more
    // records.
    if (!more || !*more) break;
    // An unreadable record's cells are replaced by one marker cell, so a test can see where it
    // fell in the order.
    records.push_back(record.readable ? record.cells : std::vector<std::string>{"<unreadable>"});
  }
  return records;
}

// test_name becomes the generated test's name, so it must be a valid identifier.
struct SplitCase {
  const char* test_name;
  std::string input;
  char delimiter;
  Records records;
};

// Only the first byte order mark is dropped, so a second one stays in the first cell. CR, LF and
// CR LF each end a record. A quote opens a quoted field only at the start of a field, and an
// unclosed quote takes the rest of the input as one cell.
const SplitCase kSplitCases[] = {
    {"SkipsOneByteOrderMark", "\xEF\xBB\xBF\xEF\xBB\xBFName,b\n", ',', {{"\xEF\xBB\xBFName", "b"}}},
    {"EndsRecordsAtEveryLineBreak", "a\nb\rc\r\nd", ',', {{"a"}, {"b"}, {"c"}, {"d"}}},
    {"EmptyLinesAreNoRecords", "\n\r\na\n\n\r\rb\n", ',', {{"a"}, {"b"}}},
    {"DelimitersOnlyIsARecord", ",, \n", ',', {{"", "", " "}}},
    {"QuotedFieldHoldsDelimiterAndLineBreak", "\"a,b\r\nc\",d\n", ',', {{"a,b\r\nc", "d"}}},
    {"DoubledQuoteIsOneQuote", "\"say \"\"hi\"\"\",x", ',', {{"say \"hi\"", "x"}}},
    {"TextAfterClosingQuoteIsAppended", "\"ab\"cd,e", ',', {{"abcd", "e"}}},
    {"QuoteInsideAFieldIsOrdinary", "a\"b,c\"", ',', {{"a\"b", "c\""}}},
    {"OpenQuoteRunsToTheEnd", "\"a\nb,c", ',', {{"a\nb,c"}}},
    {"EmptyQuotedFieldIsARecord", "\"\"\n", ',', {{""}}},
    {"TabDelimiterLeavesCommas", "a,b\tc \n", '\t', {{"a,b", "c "}}},
    {"InvalidUtf8IsUnreadable", "ok\n\xC3(\nnext", ',', {{"ok"}, {"<unreadable>"}, {"next"}}},
};

class DelimitedSplitting : public ::testing::TestWithParam<SplitCase> {};

TEST_P(DelimitedSplitting, ReadsRecords) {
  EXPECT_EQ(read_all(GetParam().input, GetParam().delimiter), GetParam().records);
}

// Names each instance after its row instead of a numeric index.
INSTANTIATE_TEST_SUITE_P(Table, DelimitedSplitting, ::testing::ValuesIn(kSplitCases),
                         [](const auto& info) { return std::string(info.param.test_name); });

TEST(DelimitedReaderBuffer, ReadsRecordsAcrossBufferRefills) {
  // A quoted cell with a doubled quote and CR LF placed across the 8 KiB boundary.
  std::string cell(kReadBufferBytes - 3, 'x');
  // Byte 0 is the opening quote and the cell fills bytes 1 to kReadBufferBytes-3, so the three
  // quotes sit at kReadBufferBytes-2 to kReadBufferBytes and CR LF follows them.
  const std::string input = "\"" + cell + "\"\"\"\r\n" + "tail\n";
  // The doubled quote leaves one quote at the end of the cell, and the CR LF after the closing
  // quote ends the record.
  EXPECT_EQ(read_all(input), (Records{{cell + "\""}, {"tail"}}));
}

// Records of varying length put every kind of byte (delimiter, quote, doubled quote, CR, LF,
// a letter of two bytes) at some buffer boundary.
TEST(DelimitedReaderBuffer, ReadsEveryRecordWhereverTheRefillsFall) {
  std::string input;
  Records expected;
  // The name pads by i % 7 letters before its index digits, so record lengths keep shifting
  // against the buffer size over 3000 records.
  for (int i = 0; i < 3000; ++i) {
    const std::string name = "n" + std::string(static_cast<std::size_t>(i % 7), 'x') + std::to_string(i);
    // The second cell holds a doubled quote, the third ends in a two-byte letter, and line endings
    // alternate between CR LF and LF.
    input += name + ",\"q\"\"" + std::to_string(i) + "\",caf\xC3\xA9" + (i % 2 == 0 ? "\r\n" : "\n");
    expected.push_back({name, "q\"" + std::to_string(i), "caf\xC3\xA9"});
  }
  EXPECT_EQ(read_all(input), expected);
}

TEST(DelimitedReaderBuffer, KeepsBoundedCellsAndCountsAllOfThem) {
  // 150 commas make 151 empty cells.
  std::string wide_row(150, ',');
  std::string huge_cell(kMaxKeptCellBytes + 1000, 'y');
  const std::string input = wide_row + "\n" + huge_cell + "\n";
  MemoryByteSource source(input);
  DelimitedReader reader(source, ',');
  DelimitedRecord record;
  ASSERT_THAT(reader.next(record), lumapost::testing::IsOkAndHolds(true));
  // cell_count still counts all 151 even though only kMaxKeptCells are stored.
  EXPECT_EQ(record.cell_count, 151u);
  EXPECT_EQ(record.cells.size(), kMaxKeptCells);
  ASSERT_THAT(reader.next(record), lumapost::testing::IsOkAndHolds(true));
  ASSERT_EQ(record.cells.size(), 1u);
  // The oversized cell is cut to kMaxKeptCellBytes, and the record stays readable because the cut
  // falls between single-byte characters.
  EXPECT_EQ(record.cells[0].size(), kMaxKeptCellBytes);
  EXPECT_TRUE(record.readable);
}

}  // namespace
}  // namespace lumapost::imports
