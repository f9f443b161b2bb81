/*
 * Stages spreadsheet files and checks the raw rows stored for them. Workbooks are made either
 * through libxlsxwriter or by zipping hand-written package parts, then passed to
 * stage_import_file, and raw_rows reads the stored rows back in row order. The tests cover how
 * cell values become text, which sheet and range are read, which failures leave no session, and
 * where the row limit falls. They also show that an OpenDocument sheet under an upper-case .XLSX
 * name is read by the same rules.
 */
#include "application/imports/xlsx_staging.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <xlsxwriter.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include "application/imports/staging.h"
#include "support/expected_matchers.h"
#include "support/test_app.h"
#include "support/workbook_files.h"
#include "support/test_folder.h"

namespace lumapost::imports {
namespace {

using lumapost::testing::IsError;
using lumapost::testing::IsOk;
using lumapost::testing::xlsx_parts;
using ::testing::ElementsAre;
using ::testing::Pair;

class XlsxStaging : public lumapost::testing::TestAppFixture {
 protected:
  // A workbook written by libxlsxwriter: `fill` writes its sheets.
  std::filesystem::path workbook(const std::string& name, const std::function<void(lxw_workbook*)>& fill) {
    const auto path = dir_ / name;
    lxw_workbook* book = workbook_new(path.c_str());
    fill(book);
    // Closing writes the file. A failed close is reported, but the path is still returned.
    EXPECT_EQ(workbook_close(book), LXW_NO_ERROR);
    return path;
  }
  std::filesystem::path package(const std::string& name, const lumapost::testing::PackageParts& parts) {
    // The parts map each package entry name to its content.
    const auto path = dir_ / name;
    lumapost::testing::write_zip(path, parts);
    return path;
  }
  Result<StagedImport> stage(const std::filesystem::path& path) { return stage_import_file(*state_.db, *clock_, path); }
  std::vector<std::string> raw_rows() {
    std::vector<std::string> rows;
    // Fetches one row per query by row_number, so the result comes out in number order whatever
    // order the table keeps. It relies on the numbers running from 1 without gaps.
    for (std::int64_t n = 1; n <= count("SELECT count(*) FROM import_rows"); ++n) {
      rows.push_back(text("SELECT row_number || ' ' || raw_json FROM import_rows WHERE row_number = " +
                          std::to_string(n)));
    }
    return rows;
  }

  lumapost::testing::TestFolder folder_{"lumapost-xlsx"};
  const std::filesystem::path& dir_ = folder_.path();
};

// Number formats do not reach the text. The money cell reads "1234.5", the percent cell "0.15",
// and the date its serial number, where the .5 is the noon time of day. Large numbers are written
// out in full, a boolean reads "true", a formula gives its stored result 2469, and string cells
// stay untrimmed.
TEST_F(XlsxStaging, StagesEachCellByTheFixedTextRules) {
  const auto path = workbook("contacts.xlsx", [](lxw_workbook* book) {
    lxw_worksheet* sheet = workbook_add_worksheet(book, nullptr);
    lxw_format* percent = workbook_add_format(book);
    format_set_num_format(percent, "0%");
    lxw_format* money = workbook_add_format(book);
    format_set_num_format(money, "#,##0.00");
    lxw_format* date = workbook_add_format(book);
    format_set_num_format(date, "yyyy-mm-dd hh:mm");
    const char* headers[] = {"Phone", "Amount", "Change", "Share", "Met", "Active", "Total", "Name"};
    for (lxw_col_t col = 0; col < 8; ++col) worksheet_write_string(sheet, 0, col, headers[col], nullptr);
    worksheet_write_number(sheet, 1, 0, 60123456789, nullptr);
    worksheet_write_number(sheet, 1, 1, 1234.5, money);
    worksheet_write_number(sheet, 1, 2, -3, nullptr);
    worksheet_write_number(sheet, 1, 3, 0.15, percent);
    lxw_datetime noon = {1990, 1, 15, 12, 0, 0};
    worksheet_write_datetime(sheet, 1, 4, &noon, date);
    worksheet_write_boolean(sheet, 1, 5, 1, nullptr);
    worksheet_write_formula_num(sheet, 1, 6, "=B2*2", nullptr, 2469);
    worksheet_write_string(sheet, 1, 7, "  Ann  Lee ", nullptr);
    // A row with only its first cell filled still stores every header, the others as empty
    // strings.
    worksheet_write_number(sheet, 2, 0, 2024, nullptr);
  });
  auto staged = stage(path);
  ASSERT_THAT(staged, IsOk());
  EXPECT_EQ(staged->session.source_type, "xlsx");
  EXPECT_EQ(staged->session.original_filename, "contacts.xlsx");
  EXPECT_EQ(staged->session.total_rows, 2);
  EXPECT_THAT(staged->suggested_mapping, ElementsAre(Pair("display_name", "Name"), Pair("phone", "Phone")));
  EXPECT_THAT(raw_rows(), ElementsAre(R"j(1 {"Phone":"60123456789","Amount":"1234.5","Change":"-3","Share":"0.15",)j"
                                      R"j("Met":"32888.5","Active":"true","Total":"2469","Name":"  Ann  Lee "})j",
                                      R"j(2 {"Phone":"2024","Amount":"","Change":"","Share":"","Met":"","Active":"",)j"
                                      R"j("Total":"","Name":""})j"));
}

// The first sheet is read although it is hidden and the second sheet is the active one. Its range
// runs from the first cell with a value to the last: rows 4 to 8 and columns C to E here.
TEST_F(XlsxStaging, StagesTheUsedRangeOfAHiddenFirstSheet) {
  const auto path = workbook("range.xlsx", [](lxw_workbook* book) {
    lxw_worksheet* first = workbook_add_worksheet(book, "Hidden");
    lxw_worksheet* second = workbook_add_worksheet(book, "Shown");
    lxw_format* bold = workbook_add_format(book);
    format_set_bold(bold);
    worksheet_write_blank(first, 0, 0, bold);  // formatting only: outside the used range
    worksheet_write_number(first, 3, 2, 2024, nullptr);
    worksheet_write_string(first, 3, 3, "Phone", nullptr);
    worksheet_write_string(first, 4, 2, "Ann", nullptr);
    worksheet_write_string(first, 5, 3, " ", nullptr);  // blank after trimming
    worksheet_write_string(first, 7, 4, "Bob", nullptr);  // past the headers: widens the range
    worksheet_write_string(second, 0, 0, "Other", nullptr);
    worksheet_write_string(second, 1, 0, "x", nullptr);
    worksheet_activate(second);
    worksheet_hide(first);
  });
  auto staged = stage(path);
  ASSERT_THAT(staged, IsOk());
  // A number header is read as its text, and the third column, which has no header, is named by
  // its position in the range.
  EXPECT_THAT(staged->headers, ElementsAre("2024", "Phone", "Column 3"));
  // The blank rows between Ann and Bob take no number, so Bob's row is 2.
  EXPECT_THAT(raw_rows(), ElementsAre(R"j(1 {"2024":"Ann","Phone":"","Column 3":""})j",
                                      R"j(2 {"2024":"","Phone":"","Column 3":"Bob"})j"));
}

TEST_F(XlsxStaging, FailsWithItsTextAndLeavesNoSession) {
  const std::string header = R"(<row r="1"><c r="A1" t="inlineStr"><is><t>Name</t></is></c></row>)";
  const std::string long_text(20'001, 'x');
  // Plain CSV text under an .xlsx name, which is not a zip package.
  std::ofstream(dir_ / "text.xlsx") << "Name,Phone\nAnn,1\n";
  struct Case {
    const char* name;
    std::filesystem::path path;
    const char* detail;
  };
  // An empty first sheet is refused even though the second sheet holds a header. A cell in the
  // last row and last column widens the range past the column limit, and a cell in row 100002
  // makes 100,001 data records, one over the limit.
  const std::vector<Case> cases = {
      {"NotAZipPackage", dir_ / "text.xlsx", kWorkbookUnopenable},
      {"NoSheets", package("none.xlsx", xlsx_parts({})), kNoWorksheets},
      {"EmptyFirstSheet", package("empty.xlsx", xlsx_parts({"", header})), kNoHeaderRow},
      {"UnknownErrorValue",
       package("error.xlsx", xlsx_parts({header + R"(<row r="2"><c r="A2" t="e"><v>#BAD!</v></c></row>)"})),
       kSheetUnreadable},
      {"OnlyAHeaderRow", package("header.xlsx", xlsx_parts({header})), kNoDataRows},
      {"StrayCellAtTheLastCell",
       package("wide.xlsx", xlsx_parts({header + R"(<row r="1048576"><c r="XFD1048576"><v>1</v></c></row>)"})),
       kColumnCount},
      {"OneDataRowTooMany",
       package("tall.xlsx", xlsx_parts({header + R"(<row r="100002"><c r="A100002"><v>1</v></c></row>)"})),
       kTooManyRows},
      {"TooLongCellAfterStoredRows",
       package("long.xlsx", xlsx_parts({header + R"(<row r="2"><c r="A2"><v>1</v></c></row>)" +
                                        R"(<row r="3"><c r="A3" t="inlineStr"><is><t>)" + long_text +
                                        "</t></is></c></row>"})),
       kBadCell},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_THAT(stage(c.path), IsError(ErrorKind::kImport, c.detail));
  }
  // No refusal leaves a session or a row, including the long cell that comes after rows were
  // stored.
  EXPECT_EQ(count("SELECT count(*) FROM import_sessions"), 0);
  EXPECT_EQ(count("SELECT count(*) FROM import_rows"), 0);
}

TEST_F(XlsxStaging, StagesOneHundredThousandDataRowsWithBlankOnesAmongThem) {
  const std::string header = R"(<row r="1"><c r="A1" t="inlineStr"><is><t>Name</t></is></c></row>)";
  // Rows 2 to 100001 are exactly 100,000 data records, nearly all blank; the two filled ones are
  // stored as rows 1 and 2.
  const auto path = package("limit.xlsx", xlsx_parts({header + R"(<row r="2"><c r="A2"><v>5</v></c></row>)" +
                                                      R"(<row r="100001"><c r="A100001"><v>6</v></c></row>)"}));
  auto staged = stage(path);
  ASSERT_THAT(staged, IsOk());
  EXPECT_THAT(raw_rows(), ElementsAre(R"j(1 {"Name":"5"})j", R"j(2 {"Name":"6"})j"));
}

TEST_F(XlsxStaging, AnUpperCaseNameHoldingAnOpenDocumentSheetStagesByTheSameRules) {
  const std::string cell = "<table:table-cell office:value-type=";
  // Two repeated blank rows and a blank first column put the headers in columns B to F of row 3.
  // The number cell is read from its value, not from the displayed "6.01E+10". The date becomes
  // the same serial number as in the workbook test, a spaces element adds its count of blanks, and
  // the annotation text is left out. The twice-repeated row gives two records holding "x", and the
  // final huge block of empty cells does not widen the range.
  const std::string content =
      "<office:document-content xmlns:office=\"urn:oasis:names:tc:opendocument:xmlns:office:1.0\" "
      "xmlns:table=\"urn:oasis:names:tc:opendocument:xmlns:table:1.0\" "
      "xmlns:text=\"urn:oasis:names:tc:opendocument:xmlns:text:1.0\"><office:body><office:spreadsheet>"
      "<table:table table:name=\"First\">"
      "<table:table-row table:number-rows-repeated=\"2\"><table:table-cell table:number-columns-repeated=\"3\"/>"
      "</table:table-row><table:table-row><table:table-cell/>" +
      cell + "\"string\"><text:p>Phone</text:p></table:table-cell>" + cell +
      "\"string\"><text:p>Born</text:p></table:table-cell>" + cell +
      "\"string\"><text:p>Share</text:p></table:table-cell>" + cell +
      "\"string\"><text:p>Active</text:p></table:table-cell>" + cell +
      "\"string\"><text:p>Name</text:p></table:table-cell></table:table-row><table:table-row><table:table-cell/>" +
      cell + "\"float\" office:value=\"60123456789\"><text:p>6.01E+10</text:p></table:table-cell>" + cell +
      "\"date\" office:date-value=\"1990-01-15T12:00:00\"><text:p>15/01/90</text:p></table:table-cell>" + cell +
      "\"percentage\" office:value=\"0.15\"><text:p>15%</text:p></table:table-cell>" + cell +
      "\"boolean\" office:boolean-value=\"true\"><text:p>TRUE</text:p></table:table-cell>" + cell +
      "\"string\"><text:p>Ann<text:s text:c=\"2\"/>Lee</text:p><office:annotation><text:p>aside</text:p>"
      "</office:annotation></table:table-cell></table:table-row>"
      "<table:table-row table:number-rows-repeated=\"2\"><table:table-cell table:number-columns-repeated=\"5\"/>" +
      cell + "\"string\"><text:p>x</text:p></table:table-cell></table:table-row>"
      "<table:table-row table:number-rows-repeated=\"1048000\"><table:table-cell "
      "table:number-columns-repeated=\"1024\"/></table:table-row></table:table>"
      "<table:table table:name=\"Second\"><table:table-row>" +
      cell + "\"string\"><text:p>Other</text:p></table:table-cell></table:table-row></table:table>"
      "</office:spreadsheet></office:body></office:document-content>";
  // A package whose mimetype entry names an OpenDocument spreadsheet, under an upper-case
  // extension.
  const auto path = package("sheet.XLSX", {{"mimetype", "application/vnd.oasis.opendocument.spreadsheet"},
                                           {"content.xml", content}});
  auto staged = stage(path);
  ASSERT_THAT(staged, IsOk());
  // It is still recorded as an xlsx source.
  EXPECT_EQ(staged->session.source_type, "xlsx");
  EXPECT_THAT(staged->headers, ElementsAre("Phone", "Born", "Share", "Active", "Name"));
  EXPECT_THAT(raw_rows(),
              ElementsAre(R"j(1 {"Phone":"60123456789","Born":"32888.5","Share":"0.15","Active":"true","Name":"Ann  Lee"})j",
                          R"j(2 {"Phone":"","Born":"","Share":"","Active":"","Name":"x"})j",
                          R"j(3 {"Phone":"","Born":"","Share":"","Active":"","Name":"x"})j"));

  // Named exactly ".xlsx", the same file is read as XLSX only; an XLSX package under a mixed-case
  // name is found by the same search.
  std::filesystem::copy_file(path, dir_ / "sheet.xlsx");
  EXPECT_THAT(stage(dir_ / "sheet.xlsx"), IsError(ErrorKind::kImport, kWorkbookUnopenable));
  // An XLSX package under a mixed-case extension; its number cell becomes the header "1".
  const auto mixed = package("book.Xlsx", xlsx_parts({R"(<row r="1"><c r="A1"><v>1</v></c></row>)"
                                                      R"(<row r="2"><c r="A2"><v>2</v></c></row>)"}));
  ASSERT_THAT(stage(mixed), IsOk());
  // Only the OpenDocument file and the mixed-case workbook made sessions.
  EXPECT_EQ(count("SELECT count(*) FROM import_sessions"), 2);
}

}  // namespace
}  // namespace lumapost::imports
