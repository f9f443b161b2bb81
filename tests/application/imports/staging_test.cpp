/*
 * Exercises import staging from pasted text and from files. The input is checked for size, split
 * into a header and records, and written as an import session with one row for each non-blank
 * record. The result is returned as a StagedImport holding the cleaned headers, a suggested
 * mapping and sample rows. Every refusal must leave no session and no rows, even after several
 * batches were written. The clock and database come from TestAppFixture, and files are written
 * into a test folder.
 */
#include "application/imports/staging.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "application/imports/import_json.h"
#include "support/expected_matchers.h"
#include "support/test_app.h"
#include "support/test_folder.h"

namespace lumapost::imports {
namespace {

using lumapost::testing::IsError;
using lumapost::testing::IsErrorKind;
using lumapost::testing::IsOk;
using ::testing::ElementsAre;
using ::testing::Pair;

class ImportStaging : public lumapost::testing::TestAppFixture {
 protected:
  std::filesystem::path write_file(const std::string& name, const std::string& bytes) {
    const auto path = dir_ / name;
    // Written in binary so line ends and stray bytes reach the file unchanged.
    std::ofstream(path, std::ios::binary) << bytes;
    return path;
  }

  Result<StagedImport> paste(std::string content, std::optional<std::string> label = std::nullopt) {
    // The optional label becomes the session's original_filename; without one, that field stays
    // empty.
    return stage_pasted_import(*state_.db, *clock_, StagePasteInput{std::move(content), std::move(label)});
  }
  Result<StagedImport> stage(const std::filesystem::path& path) { return stage_import_file(*state_.db, *clock_, path); }
  std::int64_t sessions() { return count("SELECT count(*) FROM import_sessions"); }

  lumapost::testing::TestFolder folder_{"lumapost-staging"};
  // A reference into folder_, declared after it so that folder_ is built first.
  const std::filesystem::path& dir_ = folder_.path();
};

TEST_F(ImportStaging, PasteCleansHeadersSuggestsAMappingAndStoresRawRows) {
  // The empty fourth header becomes "Column 4". "EMAIL" repeats "email" when case is ignored, so
  // it becomes "EMAIL (2)". The sixth cell has no header and is dropped. The blank line and the
  // record of blanks and a tab are not stored, which leaves one row.
  auto staged = paste("Full Name,Mobile,email,,EMAIL\nAnn Lee, +60123456789 ,a@x.com,,extra,beyond\n\n ,\t, \n",
                      "Pasted contacts");
  ASSERT_THAT(staged, IsOk());
  EXPECT_THAT(staged->headers, ElementsAre("Full Name", "Mobile", "email", "Column 4", "EMAIL (2)"));
  // Only the first of the two email headers is suggested.
  EXPECT_THAT(staged->suggested_mapping,
              ElementsAre(Pair("display_name", "Full Name"), Pair("phone", "Mobile"), Pair("email", "email")));
  EXPECT_EQ(staged->session.source_type, "paste");
  EXPECT_EQ(staged->session.status, "staged");
  EXPECT_EQ(staged->session.total_rows, 1);
  EXPECT_EQ(staged->session.original_filename, "Pasted contacts");
  EXPECT_EQ(staged->session.country_calling_code, std::nullopt);
  ASSERT_EQ(staged->sample_rows.size(), 1u);
  // Raw cells are stored untrimmed, and the empty fourth column appears as an empty string.
  EXPECT_EQ(text("SELECT raw_json FROM import_rows"),
            R"j({"Full Name":"Ann Lee","Mobile":" +60123456789 ","email":"a@x.com","Column 4":"","EMAIL (2)":"extra"})j");
  // A staged row starts with resolution skip and is numbered from 1.
  EXPECT_EQ(text("SELECT status || ',' || resolution || ',' || row_number FROM import_rows"), "staged,skip,1");
  EXPECT_EQ(text("SELECT json_extract(mapping_json,'$.headers[4]') || json_extract(mapping_json,'$.mapping.phone') "
                 "FROM import_sessions"),
            "EMAIL (2)Mobile");
  // Staging alone writes no import audit event.
  EXPECT_EQ(count("SELECT count(*) FROM audit_events WHERE event_type LIKE 'contact_import%'"), 0);
}

TEST_F(ImportStaging, PasteChoosesTheDelimiterFromTheFirstLine) {
  struct Case {
    const char* content;
    std::size_t headers;
  };
  // The delimiter found more often in the first line wins. One tab and two commas split on commas
  // into 3 headers, two tabs and one comma split on tabs into 3, and a line with neither gives one
  // header. With one of each, either choice gives 2.
  for (const Case& c : {Case{"a\tb,c\n1\t2,3\n", 2}, Case{"a\tb\tc,d\n1\n", 3}, Case{"a\tb,c,d\n1\n", 3},
                        Case{"abc\n1\n", 1}}) {
    SCOPED_TRACE(c.content);
    auto staged = paste(c.content);
    ASSERT_THAT(staged, IsOk());
    EXPECT_EQ(staged->headers.size(), c.headers);
    EXPECT_EQ(staged->session.original_filename, std::nullopt);
  }
}

TEST_F(ImportStaging, PasteSizeCountsBytes) {
  EXPECT_THAT(paste(""), IsError(ErrorKind::kImport, "pasted data must be between 1 byte and 5 MB"));
  // Four bytes of header and record plus kMaxPasteBytes - 4 newlines make exactly kMaxPasteBytes
  // bytes. The trailing blank lines are allowed, and one more byte is refused.
  std::string at_limit = "h\n1\n" + std::string(kMaxPasteBytes - 4, '\n');
  EXPECT_THAT(paste(at_limit), IsOk());
  EXPECT_THAT(paste(at_limit + " "), IsError(ErrorKind::kImport, "pasted data must be between 1 byte and 5 MB"));
}

TEST_F(ImportStaging, RefusalsLeaveNoSession) {
  struct Case {
    const char* test_name;
    std::string content;
    const char* detail;
  };
  // 100 commas make 101 columns or cells, and 20,001 characters make a cell too long. The NUL case
  // passes its length of 6 so that the string keeps the bytes after the NUL.
  const Case cases[] = {
      {"OnlyBlankLines", "\n\n", kColumnCount},
      {"TooManyColumns", std::string(100, ',') + "\n1\n", kColumnCount},
      {"HeaderNotUtf8", "a\xC3(\n1\n", kHeaderUnreadable},
      {"HeaderTooLong", std::string(201, 'h') + "\n1\n", "an import header is too long"},
      {"RowNotUtf8", "a\n1\n\xFF\n", kRowUnreadable},
      {"RowWithTooManyCells", "a\n" + std::string(100, ',') + "\n", kTooManyCells},
      {"CellTooLong", "a\n" + std::string(20'001, 'x') + "\n", kBadCell},
      {"CellWithNul", std::string("a\nx\0y\n", 6), kBadCell},
      {"OnlyBlankRecords", "a,b\n , \n,\n", kNoDataRows},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.test_name);
    EXPECT_THAT(paste(c.content), IsError(ErrorKind::kImport, c.detail));
  }
  // No refused paste may leave a session or a row.
  EXPECT_EQ(sessions(), 0);
  EXPECT_EQ(count("SELECT count(*) FROM import_rows"), 0);
}

TEST_F(ImportStaging, RecordLimitCountsBlankRecords) {
  // One data record and blank ones up to the limit: blank records are read but not stored.
  std::string content = "Name\nAnn\n";
  // With the "Ann" record this makes exactly kMaxDataRecords records; the blank ones count toward
  // the limit but are not stored.
  for (std::size_t i = 1; i < kMaxDataRecords; ++i) content += " \n";
  auto staged = paste(content);
  ASSERT_THAT(staged, IsOk());
  EXPECT_EQ(staged->session.total_rows, 1);
  // One more record, even a blank one, is refused, and only the first paste left a session.
  EXPECT_THAT(paste(content + ",\n"), IsError(ErrorKind::kImport, "an import is limited to 100,000 data rows"));
  EXPECT_EQ(sessions(), 1);
}

TEST_F(ImportStaging, KeepsTenSampleRowsAndNumbersStoredRowsOnly) {
  std::string content = "Name,Phone\n";
  // Each named record is followed by a blank one, giving 24 records but only 12 stored rows.
  for (int i = 1; i <= 12; ++i) content += "n" + std::to_string(i) + ",\n,\n";
  auto staged = paste(content);
  ASSERT_THAT(staged, IsOk());
  EXPECT_EQ(staged->session.total_rows, 12);
  ASSERT_EQ(staged->sample_rows.size(), kSampleRows);
  // The tenth sample is n10, so blank records are neither sampled nor numbered, and the empty
  // Phone cell reads as an empty string.
  EXPECT_THAT(staged->sample_rows[9], ElementsAre(Pair("Name", "n10"), Pair("Phone", "")));
  EXPECT_EQ(count("SELECT max(row_number) FROM import_rows"), 12);
}

// Rows reach the table in batches: around and across batch sizes every stored row keeps its
// number, its cells and an id that grows with the number, blank records taking no number.
TEST_F(ImportStaging, StoresEveryRowInOrderAcrossBatches) {
  // Row counts just below, at and above 500, and past 1,000, with each record followed by a blank
  // one.
  for (const int rows : {1, 499, 500, 501, 1'001}) {
    SCOPED_TRACE(rows);
    std::string content = "Name,Phone\n";
    for (int i = 1; i <= rows; ++i) content += "n" + std::to_string(i) + ",+6012" + std::to_string(i) + "\n ,\n";
    auto staged = paste(content);
    ASSERT_THAT(staged, IsOk());
    // Each paste adds a session, so every query is limited to this paste's rows.
    const std::string in = " FROM import_rows WHERE import_session_id='" + staged->session.id + "'";
    EXPECT_EQ(staged->session.total_rows, rows);
    EXPECT_EQ(text("SELECT count(*)||' '||min(row_number)||' '||max(row_number)" + in), std::to_string(rows) + " 1 " +
                                                                                        std::to_string(rows));
    EXPECT_EQ(count("SELECT count(*)" + in + " AND (raw_json->>'Name'<>'n'||row_number OR raw_json->>'Phone'<>"
                    "'+6012'||row_number)"),
              0);
    // Counts any row whose id is not greater than the id of the row before it in row_number order.
    EXPECT_EQ(count("SELECT count(*) FROM (SELECT id,lag(id) OVER (ORDER BY row_number) AS before" + in +
                    ") WHERE before>=id"),
              0);
  }
}

// A fault after whole batches were written still leaves nothing, and the next staging starts clean.
TEST_F(ImportStaging, AFaultAfterSeveralBatchesLeavesNothingBehind) {
  std::string content = "Name\n";
  for (int i = 1; i <= 1'200; ++i) content += "n" + std::to_string(i) + "\n";
  // 1,200 good records come first and then one holding an unreadable byte, so the refusal comes
  // after rows were already written.
  EXPECT_THAT(paste(content + "\xff\n"), IsError(ErrorKind::kImport, kRowUnreadable));
  EXPECT_EQ(sessions(), 0);
  EXPECT_EQ(count("SELECT count(*) FROM import_rows"), 0);
  auto staged = paste("Name\nAnn\n");
  ASSERT_THAT(staged, IsOk());
  // Only the new row exists, so nothing of the refused paste survived.
  EXPECT_EQ(count("SELECT count(*) FROM import_rows"), 1);
}

TEST_F(ImportStaging, FileGateChecksSizeNameAndExtension) {
  struct Case {
    const char* name;
    std::string bytes;
    const char* detail;
  };
  // The name ".csv" has that text as its stem and no extension, so it is refused as a file without
  // one.
  const Case cases[] = {
      {"empty.csv", "", kFileSize},
      {"people.tsv", "a\n1\n", kUnsupportedFileType},
      {"people.xls", "a\n1\n", kUnsupportedFileType},
      {".csv", "a\n1\n", kFileWithoutExtension},
      {"people", "a\n1\n", kFileWithoutExtension},
      {"bad\xFFname.csv", "a\n1\n", kFileNameNotUnicode},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_THAT(stage(write_file(c.name, c.bytes)), IsError(ErrorKind::kImport, c.detail));
  }
  std::filesystem::create_directories(dir_ / "folder.csv");
  // A folder with a .csv name fails the size check, and a missing file fails as a filesystem
  // error.
  EXPECT_THAT(stage(dir_ / "folder.csv"), IsError(ErrorKind::kImport, kFileSize));
  EXPECT_THAT(stage(dir_ / "missing.csv"), IsErrorKind(ErrorKind::kFilesystem));
  EXPECT_EQ(sessions(), 0);
}

TEST_F(ImportStaging, FileOneByteOverTheLimitFailsBeforeReading) {
  const auto path = write_file("over.csv", "Name\nAnn\n");
  std::filesystem::resize_file(path, kMaxFileBytes + 1);  // sparse: only the size is examined
  EXPECT_THAT(stage(path), IsError(ErrorKind::kImport, kFileSize));
}

TEST_F(ImportStaging, ReadsCsvAndTxtByExtensionInAnyCase) {
  // The extension is matched without regard to case. The bytes before "Name" are not part of the
  // header, CRLF ends records, and a quoted cell keeps its comma while a doubled quote reads as
  // one quote.
  auto csv = stage(write_file("People.CSV", "\xEF\xBB\xBFName,Phone\r\n\"Lee, Ann\",\"+60 1\"\"2\"\r\n"));
  ASSERT_THAT(csv, IsOk());
  EXPECT_EQ(csv->session.source_type, "csv");
  EXPECT_EQ(csv->session.original_filename, "People.CSV");
  EXPECT_THAT(csv->sample_rows[0], ElementsAre(Pair("Name", "Lee, Ann"), Pair("Phone", "+60 1\"2")));
  // The tab in the first line makes tab the delimiter, so the comma stays inside the cell.
  auto txt = stage(write_file("people.txt", "Name\tPhone\nAnn,Lee\t1\n"));
  ASSERT_THAT(txt, IsOk());
  EXPECT_EQ(txt->session.source_type, "txt");
  EXPECT_THAT(txt->sample_rows[0], ElementsAre(Pair("Name", "Ann,Lee"), Pair("Phone", "1")));
}

TEST_F(ImportStaging, StagedImportJsonHoldsTheRecordsInOrder) {
  auto staged = paste("Phone\n1\n");
  ASSERT_THAT(staged, IsOk());
  json::JsonWriter w;
  write_staged_import(w, *staged);
  // The key order is fixed; a paste has a null originalFilename, and every counter starts at zero.
  EXPECT_EQ(w.text(), R"({"session":{"id":")" + staged->session.id +
                          R"(","sourceType":"paste","originalFilename":null,"status":"staged","totalRows":1,)"
                          R"("processedRows":0,"validRows":0,"invalidRows":0,"duplicateRows":0,"existingRows":0,)"
                          R"("importedRows":0,"skippedRows":0,"failedRows":0,"countryCallingCode":null,"jobId":null,)"
                          R"("createdAt":)" + std::to_string(staged->session.created_at) +
                          R"(,"completedAt":null},"headers":["Phone"],"suggestedMapping":{"phone":"Phone"},)"
                          R"("sampleRows":[{"Phone":"1"}]})");
}

}  // namespace
}  // namespace lumapost::imports
