/*
 * Checks preview_import_rows paging and status filtering, and set_import_row_resolution, on one
 * fixture session. SetUp inserts a known contact directly with a normalized phone identifier, then
 * stages six rows. Most tests prepare the session with policy "skip", so row 6 starts as an
 * existing row resolved as skip. The tests then read pages back and move that row's resolution
 * between update and skip.
 */
#include "application/imports/preview.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

#include "application/imports/prepare.h"
#include "application/imports/staging.h"
#include "support/expected_matchers.h"
#include "support/test_app.h"

namespace lumapost::imports {
namespace {

using lumapost::testing::IsError;
using lumapost::testing::IsErrorKind;
using lumapost::testing::IsOk;

class ImportPreviewRows : public lumapost::testing::TestAppFixture {
 protected:
  // Rows 1 to 3 valid, 4 invalid (no phone), 5 a duplicate of 1; row 6 matches `contact_id_`.
  void SetUp() override {
    // The identifier row holds the normalized phone, so row F matches contact c-1 through phone
    // lookup.
    exec("INSERT INTO contacts (id,workspace_id,first_name,last_name,display_name,created_at,updated_at) "
         "VALUES ('c-1','local','Known','','Known',1,1);"
         "INSERT INTO contact_identifiers (id,contact_id,identifier_type,raw_value,normalized_value,is_primary,"
         "created_at) VALUES ('i-1','c-1','phone','+60129990000','+60129990000',1,1)");
    auto staged = stage_pasted_import(
        *state_.db, *clock_,
        StagePasteInput{"Name,Phone\nA,+60123456701\nB,+60123456702\nC,+60123456703\nD,\nE,+60123456701\n"
                        "F,+60129990000\n",
                        std::nullopt});
    ASSERT_THAT(staged, IsOk());
    session_ = staged->session.id;
  }
  // The mapping uses first_name, not display_name, for the name column, and policy skip sets the
  // existing row's starting resolution.
  void prepare() {
    ASSERT_THAT(prepare_import_rows(*state_.db, *clock_,
                                    PrepareImportInput{session_, {{"phone", "Phone"}, {"first_name", "Name"}}, "skip"}),
                IsOk());
  }
  Result<ImportPreview> preview(std::optional<std::string> status, std::int64_t page = 1,
                                std::int64_t page_size = 50) {
    return preview_import_rows(*state_.db, ImportPreviewQuery{session_, std::move(status), page, page_size});
  }
  // An empty session argument means the fixture's session, so a case can aim a real row id at
  // another session.
  Result<ImportRow> resolve(const std::string& row_id, const std::string& resolution,
                            const std::string& session = "") {
    return set_import_row_resolution(
        *state_.db, *clock_, ImportRowResolutionInput{session.empty() ? session_ : session, row_id, resolution});
  }
  std::string row_id(int number) {
    return text("SELECT id FROM import_rows WHERE row_number=" + std::to_string(number) + " AND import_session_id='" +
                session_ + "'");
  }
  static std::vector<std::int64_t> numbers(const ImportPreview& p) {
    std::vector<std::int64_t> out;
    for (const ImportRow& r : p.rows) out.push_back(r.stored.row_number);
    return out;
  }

  std::string session_;
};

// Before preparation, each row shows its staged raw_json as an object in header order and has no
// record; total still counts all six rows.
TEST_F(ImportPreviewRows, StagedRowsHaveNoRecordYet) {
  auto page = preview(std::nullopt, 1, 2);
  ASSERT_THAT(page, IsOk());
  EXPECT_EQ(page->total, 6);
  EXPECT_THAT(numbers(*page), ::testing::ElementsAre(1, 2));
  EXPECT_EQ(page->rows[0].stored.raw_json, R"({"Name":"A","Phone":"+60123456701"})");
  EXPECT_FALSE(page->rows[0].normalized);
  EXPECT_EQ(page->session.status, "staged");
}

// No filter, "" and "all" all return every row. The filter is trimmed, as " valid " shows. total
// counts the matches, not the page. A page past the end returns no rows, even page 9e18 with size
// 100, whose offset exceeds the int64 range. "skipped" is a valid filter that matches nothing
// here.
TEST_F(ImportPreviewRows, FiltersByTrimmedStatusAndPagesInRowOrder) {
  prepare();
  struct Case {
    std::optional<std::string> status;
    std::int64_t page;
    std::int64_t page_size;
    std::int64_t total;
    std::vector<std::int64_t> rows;
  };
  const Case cases[] = {
      {std::nullopt, 1, 4, 6, {1, 2, 3, 4}}, {"", 2, 4, 6, {5, 6}},         {"all", 1, 100, 6, {1, 2, 3, 4, 5, 6}},
      {" valid ", 1, 2, 3, {1, 2}},          {"valid", 2, 2, 3, {3}},       {"valid", 3, 2, 3, {}},
      {"invalid", 1, 50, 1, {4}},            {"duplicate", 1, 50, 1, {5}},  {"existing", 1, 50, 1, {6}},
      {"skipped", 1, 50, 0, {}},             {"valid", 9'000'000'000'000'000'000, 100, 3, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.status.value_or("<none>") + " page " + std::to_string(c.page));
    auto page = preview(c.status, c.page, c.page_size);
    ASSERT_THAT(page, IsOk());
    EXPECT_EQ(page->total, c.total);
    EXPECT_EQ(numbers(*page), c.rows);
    EXPECT_EQ(page->page, c.page);
    EXPECT_EQ(page->page_size, c.page_size);
  }
}

// Filters are case-sensitive. The page must be at least 1 and the page size from 1 to 100. A blank
// session id fails the identifier check even with page 0, so the id is checked first, then the
// page, then the filter. A padded id passes the identifier check but matches no session.
TEST_F(ImportPreviewRows, ChecksItsInputBeforeReading) {
  EXPECT_THAT(preview("Valid"), IsError(ErrorKind::kValidation, kInvalidRowFilter));
  EXPECT_THAT(preview("VALID"), IsError(ErrorKind::kValidation, kInvalidRowFilter));
  EXPECT_THAT(preview("All"), IsError(ErrorKind::kValidation, kInvalidRowFilter));
  EXPECT_THAT(preview(std::nullopt, 0), IsError(ErrorKind::kValidation, kInvalidPreviewPage));
  EXPECT_THAT(preview(std::nullopt, 1, 0), IsError(ErrorKind::kValidation, kInvalidPreviewPage));
  EXPECT_THAT(preview(std::nullopt, 1, 101), IsError(ErrorKind::kValidation, kInvalidPreviewPage));
  // The page check comes before the filter check.
  EXPECT_THAT(preview("Valid", 0), IsError(ErrorKind::kValidation, kInvalidPreviewPage));
  EXPECT_THAT(preview_import_rows(*state_.db, ImportPreviewQuery{"  ", std::nullopt, 0, 0}),
              IsError(ErrorKind::kValidation, "invalid identifier"));
  EXPECT_THAT(preview_import_rows(*state_.db, ImportPreviewQuery{" " + session_, std::nullopt, 1, 50}),
              IsErrorKind(ErrorKind::kNotFound));
}

// A stored record that cannot be read fails the whole page with the reader's message; a page that
// leaves out row 2 still succeeds, so only rows on the requested page are read.
TEST_F(ImportPreviewRows, AnUnreadableStoredRecordIsAnInternalError) {
  prepare();
  exec("UPDATE import_rows SET normalized_json='{}' WHERE row_number=2");
  auto page = preview(std::nullopt);
  EXPECT_THAT(page, IsError(ErrorKind::kInternal, "missing field `firstName` at line 1 column 2"));
  EXPECT_THAT(preview(std::nullopt, 2, 1), IsErrorKind(ErrorKind::kInternal));
  EXPECT_THAT(preview("valid", 2, 2), IsOk());  // row 3 only
}

// Only a row classified as existing, in a ready session and addressed by its own session, can move
// between update and skip; setting skip twice succeeds both times. Moves write no audit event and
// leave the session's existing and skipped counters alone. Wrong case or padding in the resolution
// is a validation fault, while a wrong row, session or status is a conflict, and the row keeps
// skip.
TEST_F(ImportPreviewRows, ResolutionMovesOnlyExistingRowsOfAReadySession) {
  prepare();
  const std::string existing = row_id(6);
  for (const char* resolution : {"update", "skip", "skip"}) {
    SCOPED_TRACE(resolution);
    auto changed = resolve(existing, resolution);
    ASSERT_THAT(changed, IsOk());
    EXPECT_EQ(changed->stored.resolution, resolution);
    EXPECT_EQ(changed->stored.existing_contact_id, "c-1");
  }
  EXPECT_EQ(count("SELECT count(*) FROM audit_events WHERE event_type NOT LIKE 'contact_import.prepared'"), 0);
  EXPECT_EQ(text("SELECT existing_rows||'/'||skipped_rows FROM import_sessions"), "1/0");

  EXPECT_THAT(resolve(row_id(1), "update"), IsError(ErrorKind::kConflict, kResolutionConflict));
  EXPECT_THAT(resolve("no-row", "update"), IsError(ErrorKind::kConflict, kResolutionConflict));
  exec("INSERT INTO import_sessions (id,workspace_id,source_type,status,created_at) "
       "VALUES ('other','local','paste','ready',1)");
  EXPECT_THAT(resolve(existing, "update", "other"), IsError(ErrorKind::kConflict, kResolutionConflict));
  EXPECT_THAT(resolve(existing, "Update"), IsError(ErrorKind::kValidation, kInvalidResolution));
  EXPECT_THAT(resolve(existing, " update"), IsError(ErrorKind::kValidation, kInvalidResolution));
  EXPECT_THAT(resolve(" ", "update"), IsError(ErrorKind::kValidation, "invalid identifier"));
  exec("UPDATE import_sessions SET status='queued' WHERE id='" + session_ + "'");
  EXPECT_THAT(resolve(existing, "update"), IsError(ErrorKind::kConflict, kResolutionConflict));
  EXPECT_EQ(text("SELECT resolution FROM import_rows WHERE id='" + existing + "'"), "skip");
}

}  // namespace
}  // namespace lumapost::imports
