/*
 * Tests the first-sheet reader for XLSX packages by writing ZIP parts to a temporary folder and
 * reading every row back through `next()`. The fixture also checks that each row is exactly as
 * wide as the sheet's used range. A table turns each cell kind into its text or a failure, and
 * further tests cover how the used range is found, reading a hidden first sheet, how broken
 * packages map to `SheetFailure` values, and the caps on width, row count and inflated part size.
 */
#include "infrastructure/spreadsheet/sheet_reader.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fstream>

#include "support/named_case.h"
#include "support/workbook_files.h"
#include "support/test_folder.h"

namespace lumapost::spreadsheet {
namespace {

using lumapost::testing::CaseName;
using lumapost::testing::NamedCase;
using lumapost::testing::xlsx_parts;
using ::testing::ElementsAre;

// Keeps one temporary folder per test; `read_all` writes a package into it, and `read_path` reads
// any file on disk.
class TempDir : public ::testing::Test {
 protected:
  // All rows of the first sheet, or its failure.
  SheetResult<std::vector<std::vector<std::string>>> read_all(const lumapost::testing::PackageParts& parts,
                                                              const SheetLimits& limits = {}) {
    // Each call writes `book.xlsx` again, so the loop cases below reuse one file name.
    const auto path = dir_ / "book.xlsx";
    lumapost::testing::write_zip(path, parts);
    return read_path(path, limits);
  }
  // `next` returns an expected boolean: an error ends the read with that failure, false means no
  // more rows, and true means `cells` holds the next row.
  static SheetResult<std::vector<std::vector<std::string>>> read_path(const std::filesystem::path& path,
                                                                      const SheetLimits& limits = {}) {
    auto sheet = open_first_sheet(path, WorkbookFormat::kXlsx, limits);
    if (!sheet) return std::unexpected(sheet.error());
    std::vector<std::vector<std::string>> rows;
    std::vector<std::string> cells;
    for (;;) {
      auto more = (*sheet)->next(cells);
      if (!more) return std::unexpected(more.error());
      if (!*more) return rows;
      // The reader pads rows to the used range, so every row must match `width()`.
      EXPECT_EQ(cells.size(), (*sheet)->width());
      rows.push_back(cells);
    }
  }

  // `folder_` is declared before `dir_`, so it exists by the time the reference binds to its path;
  // swapping the two would bind to an unbuilt object.
  lumapost::testing::TestFolder folder_{"lumapost-sheet"};
  const std::filesystem::path& dir_ = folder_.path();
};

struct CellCase : NamedCase<CellCase> {
  const char* cell;  // the attributes and content of <c r="A2" …>
  const char* text;  // nullptr: the sheet cannot be read
};

class SheetCellText : public TempDir, public ::testing::WithParamInterface<CellCase> {};

// Row 1 holds two inline strings, which fixes the width at two, and row 2 puts the case's cell in
// A2 next to a plain number in B2.
TEST_P(SheetCellText, TurnsEachCellKindIntoItsText) {
  const std::string sheet = std::string(R"(<row r="1"><c r="A1" t="inlineStr"><is><t>H</t></is></c>)") +
                            R"(<c r="B1" t="inlineStr"><is><t>end</t></is></c></row>)" + "<row r=\"2\"><c r=\"A2\"" +
                            GetParam().cell + R"(</c><c r="B2"><v>1</v></c></row>)";
  // Shared string 0 keeps its spaces because of `xml:space="preserve"`. String 1 joins its two
  // rich runs into "Rose" and leaves out the phonetic run. No index 2 exists.
  const std::string strings = "<si><t xml:space=\"preserve\"> plain </t></si>"
                              "<si><r><t>Ro</t></r><r><rPr><b/></rPr><t>se</t></r><rPh sb=\"0\" eb=\"1\"><t>ph</t></rPh></si>";
  auto rows = read_all(xlsx_parts({sheet}, strings));
  // A null expected text means the whole read must fail with `kSheetUnreadable`, not just that
  // cell.
  if (GetParam().text == nullptr) {
    EXPECT_EQ(rows, std::unexpected(SheetFailure::kSheetUnreadable));
  } else {
    ASSERT_TRUE(rows.has_value());
    EXPECT_THAT(*rows, ElementsAre(ElementsAre("H", "end"), ElementsAre(GetParam().text, "1")));
  }
}

// Numbers are written in plain decimal form without trailing zeros: 6.0123456789E10 becomes
// 60123456789, 1E-7 becomes 0.0000001 and -0 becomes 0. A style index or a date serial leaves the
// number unchanged. A cell with only a style, or a formula with no cached value, reads as empty. A
// malformed number, an unknown error code, an unknown type or an out-of-range shared index makes
// the sheet unreadable.
INSTANTIATE_TEST_SUITE_P(
    Table, SheetCellText,
    ::testing::Values(
        CellCase{"PhoneAsNumber", "><v>60123456789</v>", "60123456789"},
        CellCase{"ExponentForm", "><v>6.0123456789E10</v>", "60123456789"},
        CellCase{"Percentage", " s=\"3\"><v>0.15</v>", "0.15"},
        CellCase{"TrailingZero", "><v>1234.50</v>", "1234.5"},
        CellCase{"Negative", " t=\"n\"><v>-3</v>", "-3"},
        CellCase{"DateSerial", "><v>32888.5</v>", "32888.5"},
        CellCase{"TinyFraction", "><v>1E-7</v>", "0.0000001"},
        CellCase{"NegativeZero", "><v>-0</v>", "0"},
        CellCase{"NotANumber", "><v>12abc</v>", nullptr},
        CellCase{"EmptyNumber", "><v></v>", nullptr},
        CellCase{"BooleanOne", " t=\"b\"><v>1</v>", "true"},
        CellCase{"BooleanZero", " t=\"b\"><v>0</v>", "false"},
        CellCase{"KnownError", " t=\"e\"><v>#DIV/0!</v>", "#DIV/0!"},
        CellCase{"UnknownError", " t=\"e\"><v>#SPILL!</v>", nullptr},
        CellCase{"FormulaNumber", "><f>1+1</f><v>2</v>", "2"},
        CellCase{"FormulaText", " t=\"str\"><f>A1</f><v> spaced  </v>", " spaced  "},
        CellCase{"FormulaWithoutValue", "><f>1+1</f>", ""},
        CellCase{"IsoDate", " t=\"d\"><v>1990-01-15T12:00:00</v>", "1990-01-15T12:00:00"},
        CellCase{"InlineRichWithPhonetic",
                 " t=\"inlineStr\"><is><r><t>Ann</t></r><r><t xml:space=\"preserve\"> Lee</t></r>"
                 "<rPh><t>a</t></rPh></is>",
                 "Ann Lee"},
        CellCase{"SharedPlain", " t=\"s\"><v>0</v>", " plain "},
        CellCase{"SharedRichWithPhonetic", " t=\"s\"><v>1</v>", "Rose"},
        CellCase{"SharedOutOfRange", " t=\"s\"><v>2</v>", nullptr},
        CellCase{"UnknownType", " t=\"x\"><v>1</v>", nullptr},
        CellCase{"FormattingOnly", " s=\"1\">", ""}),
    CaseName());

// Only valued cells set the range: C4 to D7. Styled empty cells in E5, F9 and A2 widen nothing,
// and row 9 adds no trailing row. Row 5 is listed, so it gives an empty row, while row 6 is not
// listed and does not appear at all.
TEST_F(TempDir, UsedRangeStartsAtTheFirstValuedCellAndSkipsUnlistedRows) {
  auto rows = read_all(xlsx_parts({R"(<row r="2"><c r="A2" s="1"/></row>)"
                                   R"(<row r="4"><c r="C4"><v>1</v></c><c r="D4"><v>2</v></c></row>)"
                                   R"(<row r="5"><c r="E5" s="1"/></row>)"
                                   R"(<row r="7"><c r="D7"><v>3</v></c></row>)"
                                   R"(<row r="9"><c r="F9" s="1"/></row>)"}));
  ASSERT_TRUE(rows.has_value());
  EXPECT_THAT(*rows, ElementsAre(ElementsAre("1", "2"), ElementsAre("", ""), ElementsAre("", "3")));
}

// A cell without a reference takes the column after the previous one, and a row without one
// follows the row before. Row 2 therefore spans B to C, making the width three and padding row 1
// with a trailing empty cell.
TEST_F(TempDir, CellsWithoutReferencesFollowTheirNeighbours) {
  auto rows = read_all(xlsx_parts({R"(<row><c><v>1</v></c><c><v>2</v></c></row><row><c r="B2"><v>3</v></c><c><v>4</v></c></row>)"}));
  ASSERT_TRUE(rows.has_value());
  EXPECT_THAT(*rows, ElementsAre(ElementsAre("1", "2", ""), ElementsAre("", "3", "4")));
}

// The `true` argument hides the first sheet, and it is still the one read.
TEST_F(TempDir, AHiddenFirstSheetIsTheOneRead) {
  auto rows = read_all(xlsx_parts({R"(<row r="1"><c r="A1"><v>7</v></c></row>)",
                                   R"(<row r="1"><c r="A1"><v>8</v></c></row>)"},
                                  "", true));
  ASSERT_TRUE(rows.has_value());
  EXPECT_THAT(*rows, ElementsAre(ElementsAre("7")));
}

// The first sheet holds only a styled cell, so no rows are returned, and the reader does not move
// on to the second sheet, which has data.
TEST_F(TempDir, AnEmptySheetHasNoWidthAndNoRows) {
  auto rows = read_all(xlsx_parts({R"(<row r="3"><c r="B3" s="2"/></row>)", R"(<row r="1"><c r="A1"><v>8</v></c></row>)"}));
  ASSERT_TRUE(rows.has_value());
  EXPECT_TRUE(rows->empty());
}

TEST_F(TempDir, FailsOnWhatIsNotAReadableWorkbook) {
  using lumapost::testing::PackageParts;
  // Both helpers take the parts by value and return the changed copy, so `book` stays whole for
  // every case.
  auto without = [](PackageParts parts, const std::string& name) {
    std::erase_if(parts, [&](const auto& part) { return part.first == name; });
    return parts;
  };
  auto replaced = [](PackageParts parts, const std::string& name, const std::string& content) {
    for (auto& part : parts) {
      if (part.first == name) part.second = content;
    }
    return parts;
  };
  const PackageParts book = xlsx_parts({R"(<row r="1"><c r="A1"><v>1</v></c></row>)"});
  // A document type declaration with an entity is refused in either part: as `kNotAWorkbook` in
  // the workbook and as `kSheetUnreadable` in a sheet.
  const std::string entity_bomb = R"(<?xml version="1.0"?><!DOCTYPE w [<!ENTITY a "aaaaaaaaaa">]><worksheet/>)";
  struct Case {
    const char* name;
    PackageParts parts;
    SheetFailure failure;
  };
  // Column CW is the 101st (C = 3, W = 23, so 3 × 26 + 23), one past the CV cell accepted below.
  // Row 100002 is refused although only two rows are listed, so the row cap applies to the span of
  // the used range, not to the number of listed rows. A cell at XFD1048576, the format's last
  // cell, is reported as too wide rather than unreadable.
  const std::vector<Case> cases = {
      {"NoWorkbookPart", without(book, "xl/workbook.xml"), SheetFailure::kNotAWorkbook},
      {"NoSheetPart", without(book, "xl/worksheets/sheet1.xml"), SheetFailure::kNotAWorkbook},
      {"BrokenWorkbookXml", replaced(book, "xl/workbook.xml", "<workbook><sheets>"), SheetFailure::kNotAWorkbook},
      {"DocumentTypeInWorkbook", replaced(book, "xl/workbook.xml", entity_bomb), SheetFailure::kNotAWorkbook},
      {"NoSheets", xlsx_parts({}), SheetFailure::kNoSheets},
      {"DocumentTypeInSheet", replaced(book, "xl/worksheets/sheet1.xml", entity_bomb), SheetFailure::kSheetUnreadable},
      {"BrokenSheetXml", replaced(book, "xl/worksheets/sheet1.xml", "<worksheet><sheetData><row>"),
       SheetFailure::kSheetUnreadable},
      {"RowsOutOfOrder", xlsx_parts({R"(<row r="2"><c r="A2"><v>1</v></c></row><row r="1"/>)"}),
       SheetFailure::kSheetUnreadable},
      {"RowPastTheFormat", xlsx_parts({R"(<row r="1048577"><c r="A1048577"><v>1</v></c></row>)"}),
       SheetFailure::kSheetUnreadable},
      {"CellOfAnotherRow", xlsx_parts({R"(<row r="1"><c r="A2"><v>1</v></c></row>)"}), SheetFailure::kSheetUnreadable},
      {"StrayCellFarRight", xlsx_parts({R"(<row r="1"><c r="A1"><v>1</v></c><c r="CW1"><v>1</v></c></row>)"}),
       SheetFailure::kTooWide},
      {"StrayCellAtTheLastCell",
       xlsx_parts({R"(<row r="1"><c r="A1"><v>1</v></c></row><row r="1048576"><c r="XFD1048576"><v>1</v></c></row>)"}),
       SheetFailure::kTooWide},
      {"OneRowTooMany",
       xlsx_parts({R"(<row r="1"><c r="A1"><v>1</v></c></row><row r="100002"><c r="A100002"><v>1</v></c></row>)"}),
       SheetFailure::kTooManyDataRows},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(read_all(c.parts), std::unexpected(c.failure));
  }
  // A width of 100 columns (CV) and a last row of 100001 are both still accepted, which marks the
  // upper bounds.
  EXPECT_TRUE(read_all(xlsx_parts({R"(<row r="1"><c r="A1"><v>1</v></c><c r="CV1"><v>1</v></c></row>)"
                                   R"(<row r="100001"><c r="A100001"><v>1</v></c></row>)"}))
                  .has_value());

  // A text file with an `.xlsx` name is refused as not a workbook.
  const auto not_zip = dir_ / "text.xlsx";
  std::ofstream(not_zip) << "Name,Phone\nAnn,1\n";
  EXPECT_EQ(read_path(not_zip), std::unexpected(SheetFailure::kNotAWorkbook));
}

TEST_F(TempDir, RefusesAPartInflatingPastTheCaps) {
  const auto bomb = dir_ / "bomb.xlsx";
  // The generated sheet part is removed so that `write_zip_of_spaces` can add its own streamed
  // version under the same name.
  auto parts = xlsx_parts({""});
  std::erase_if(parts, [](const auto& part) { return part.first == "xl/worksheets/sheet1.xml"; });
  // 520 MiB of white space from a file of well under a megabyte: the ratio check stops it early.
  lumapost::testing::write_zip_of_spaces(bomb, parts, "xl/worksheets/sheet1.xml", "<worksheet><sheetData>",
                                         520ull << 20, "</sheetData></worksheet>");
  EXPECT_LT(std::filesystem::file_size(bomb), 1u << 20);
  EXPECT_EQ(read_path(bomb), std::unexpected(SheetFailure::kSheetUnreadable));

  // Without the ratio check, the size cap alone stops the same part.
  SheetLimits cap_only;
  // `UINT64_MAX` turns the ratio check off, and 4 MiB (4 << 20 = 4,194,304 bytes) is far below the
  // 520 MiB the part inflates to.
  cap_only.max_ratio = UINT64_MAX;
  cap_only.max_entry_bytes = 4u << 20;
  EXPECT_EQ(read_path(bomb, cap_only), std::unexpected(SheetFailure::kSheetUnreadable));
}

}  // namespace
}  // namespace lumapost::spreadsheet
