/*
 * Tests building the contact import template: the exact bytes of the comma-separated form, one
 * extra empty column per active custom field, the tab-separated form, replacing or refusing the
 * destination file, and a round trip in which the saved template is staged and its sample row
 * normalised. Files go into a per-test folder, so counting its entries shows whether a failed save
 * left anything behind.
 */
#include "application/imports/import_template.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "application/imports/row_normaliser.h"
#include "application/imports/staging.h"
#include "support/expected_matchers.h"
#include "support/test_app.h"
#include "support/test_folder.h"

namespace lumapost::imports {
namespace {

using lumapost::testing::IsError;
using lumapost::testing::IsErrorKind;
using lumapost::testing::IsOk;

// The whole comma-separated template with no custom fields, byte for byte.
constexpr char kCsvTemplate[] =
    "\xEF\xBB\xBF"
    R"("first_name","last_name","display_name","display_name_custom","email","phone","address","postcode",)"
    R"("country_name","country_code","company","job_title","birthday","language_name","language_code",)"
    R"("currency_code","tax_number","lead_source","consent_state","notes","contact_type","telegram_username",)"
    R"("telegram_user_id","payment_terms_days","is_incomplete","lifecycle_state")"
    "\r\n"
    R"("Aisha","Rahman","Aisha Rahman","false","aisha@example.com","'+60123456789","12 Example Street","50000",)"
    R"("Malaysia","MY","Example Sdn Bhd","Marketing Manager","1990-01-15","English","en","MYR","TAX-001",)"
    R"("Manual entry","unknown","UTF-8 text; phone is required when importing","customer","","","30","false",)"
    R"("active")"
    "\r\n";

class ImportTemplate : public lumapost::testing::TestAppFixture {
 protected:
  // Tests choose the format through the extension argument; one of them saves a .csv path as
  // "txt".
  Result<contacts::FileSaveResult> build(const std::filesystem::path& path, const std::string& extension) {
    return build_contact_import_template(*state_.db, path, extension);
  }
  static std::string read(const std::filesystem::path& path) {
    std::ostringstream bytes;
    // Reading in binary mode keeps the CRLF endings and the leading bytes unchanged for exact
    // comparison.
    bytes << std::ifstream(path, std::ios::binary).rdbuf();
    return bytes.str();
  }
  std::size_t files_in_dir() {
    // Counts only the entries directly inside dir_, not those in subfolders.
    return static_cast<std::size_t>(std::distance(std::filesystem::directory_iterator(dir_), {}));
  }

  // folder_ is declared before dir_, so it is built first and dir_ binds to a path that already
  // exists; swapping the two would bind the reference into an object not yet built.
  lumapost::testing::TestFolder folder_{"lumapost-template"};
  const std::filesystem::path& dir_ = folder_.path();
};

TEST_F(ImportTemplate, WritesTheCommaSeparatedTemplateByteForByte) {
  const auto path = dir_ / "mine.csv";
  auto saved = build(path, "csv");
  ASSERT_THAT(saved, IsOk());
  EXPECT_EQ(saved->file_name, "mine.csv");
  // rows counts only the sample row, not the header.
  EXPECT_EQ(saved->rows, 1u);
  EXPECT_FALSE(saved->cancelled);
  EXPECT_EQ(read(path), kCsvTemplate);
}

TEST_F(ImportTemplate, AddsOneEmptyColumnPerActiveCustomFieldInListOrder) {
  // vip has sort_order 1 and tier has 2, so vip comes first; the inactive 'retired' field gets no
  // column, and headers use the field_key with a custom: prefix rather than the label.
  exec("INSERT INTO contact_custom_field_definitions (id, workspace_id, field_key, label, field_type, sort_order, "
       "is_active) VALUES ('d1', 'local', 'tier', 'Tier', 'text', 2, 1), ('d2', 'local', 'retired', 'Old', 'text', 0, 0), "
       "('d3', 'local', 'vip', 'VIP', 'boolean', 1, 1)");
  const auto path = dir_ / "t.txt";
  ASSERT_THAT(build(path, "txt"), IsOk());
  const std::string text = read(path);
  const auto header_end = text.find("\r\n");
  EXPECT_TRUE(text.substr(0, header_end).ends_with("\"lifecycle_state\"\t\"custom:vip\"\t\"custom:tier\""));
  EXPECT_TRUE(text.ends_with("\"active\"\t\"\"\t\"\"\r\n"));
  // 26 base columns plus two custom ones make 28 per line, so each of the two lines has 27 tabs,
  // 54 in all.
  EXPECT_EQ(std::count(text.begin(), text.end(), '\t'), 2 * 27);
  // No comma appears anywhere, so the tab form swaps the separator and nothing else.
  EXPECT_EQ(text.find(','), std::string::npos);
}

TEST_F(ImportTemplate, ReplacesAnExistingFileAndLeavesItWhenTheSaveFails) {
  const auto path = dir_ / "old.csv";
  std::ofstream(path) << "old content that is longer than nothing at all";
  ASSERT_THAT(build(path, "csv"), IsOk());
  // The exact match shows that the old content is fully replaced.
  EXPECT_EQ(read(path), kCsvTemplate);

  // A destination that cannot be replaced (a folder with a file in it): nothing in it changes and
  // no temporary file is left beside it.
  const auto folder = dir_ / "folder.csv";
  std::filesystem::create_directories(folder);
  std::ofstream(folder / "keep") << "kept";
  EXPECT_THAT(build(folder, "csv"), IsErrorKind(ErrorKind::kFilesystem));
  EXPECT_EQ(read(folder / "keep"), "kept");
  // Only old.csv and folder.csv remain, so the failed save left no temporary file behind.
  EXPECT_EQ(files_in_dir(), 2u);
  // A missing parent folder is also a filesystem error.
  EXPECT_THAT(build(dir_ / "missing" / "t.csv", "csv"), IsErrorKind(ErrorKind::kFilesystem));
}

TEST_F(ImportTemplate, RefusesAnotherFormatAndNamesAnUnnamedDestinationByTheFallback) {
  EXPECT_THAT(build(dir_ / "t.xlsx", "xlsx"), IsError(ErrorKind::kValidation, kTemplateFormat));
  // The refused format creates no file at all.
  EXPECT_EQ(files_in_dir(), 0u);
  // The path ends in .csv, yet "txt" is accepted; for this raw-byte name, the result reports the
  // fallback name.
  auto saved = build(dir_ / "\xff\xfe.csv", "txt");
  ASSERT_THAT(saved, IsOk());
  EXPECT_EQ(saved->file_name, kTemplateFallbackName);
}

TEST_F(ImportTemplate, StagesAgainIntoOneValidRowWithThePlainPhone) {
  const auto path = dir_ / "again.csv";
  ASSERT_THAT(build(path, "csv"), IsOk());
  auto staged = stage_import_file(*state_.db, *clock_, path);
  ASSERT_THAT(staged, IsOk());
  ASSERT_EQ(staged->sample_rows.size(), 1u);
  // The first header reads back as first_name, so the file's leading bytes are not taken as part
  // of it.
  EXPECT_EQ(staged->headers.front(), "first_name");
  const TextMap raw(staged->sample_rows[0].begin(), staged->sample_rows[0].end());
  const TextMap mapping = {{"first_name", "first_name"}, {"last_name", "last_name"}, {"phone", "phone"},
                           {"email", "email"}};
  // Four mapped columns are enough for a row with no required-field error.
  auto row = normalize_import_row(raw, mapping, std::chrono::year_month_day{std::chrono::year(2026) / 1 / 1});
  ASSERT_TRUE(row.has_value()) << row.error();
  // The template writes the phone with a leading apostrophe, and normalising removes it.
  EXPECT_EQ(row->phone, "+60123456789");
  EXPECT_EQ(row->email, "aisha@example.com");
  EXPECT_EQ(row->required_error, std::nullopt);
}

}  // namespace
}  // namespace lumapost::imports
