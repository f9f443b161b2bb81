/*
 * Tests write_delimited_row and the contact export built on it. Every field is quoted, with
 * embedded quotes doubled. A field that starts with =, +, -, @, tab or carriage return gets an
 * apostrophe prefix, and each row ends in CRLF. write_contact_export writes a UTF-8 byte order
 * mark, the standard header plus one custom:<key> column per active custom field, and one row per
 * matching contact, then returns the row count. export_contacts writes that output to a chosen
 * path, or reports a cancelled export when no path is given.
 */
#include "application/contacts/contact_export.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "application/contacts/contacts_test_support.h"
#include "application/contacts/custom_fields.h"
#include "application/contacts/delimited_writer.h"
#include "application/contacts/lifecycle.h"
#include "support/expected_matchers.h"

namespace lumapost::contacts {
namespace {

using ::lumapost::testing::contact_input;
using ::lumapost::testing::IsError;
using ::lumapost::testing::IsErrorKind;
using ::lumapost::testing::IsOk;
using ::lumapost::testing::IsOkAndHolds;

// Twenty-six standard columns in a fixed order. Active custom field columns are appended after
// them.
constexpr const char* kHeader =
    "\"first_name\",\"last_name\",\"display_name\",\"display_name_custom\",\"email\",\"phone\",\"address\","
    "\"postcode\",\"country_name\",\"country_code\",\"company\",\"job_title\",\"birthday\",\"language_name\","
    "\"language_code\",\"currency_code\",\"tax_number\",\"lead_source\",\"consent_state\",\"notes\","
    "\"contact_type\",\"telegram_username\",\"telegram_user_id\",\"payment_terms_days\",\"is_incomplete\","
    "\"lifecycle_state\"";

TEST(DelimitedRow, QuotesEveryFieldGuardsFormulasAndEndsWithCrLf) {
  std::ostringstream out;
  // The = inside "a=b" is not guarded, because only the first character is checked. The empty
  // field is still quoted.
  ASSERT_THAT(write_delimited_row(out, {"plain", "say \"hi\"", "=SUM(A1)", "+60", "-1", "@x", "\tx", "\rx", "", "a=b"},
                                  ','),
              IsOk());
  EXPECT_EQ(out.str(), "\"plain\",\"say \"\"hi\"\"\",\"'=SUM(A1)\",\"'+60\",\"'-1\",\"'@x\",\"'\tx\",\"'\rx\",\"\","
                       "\"a=b\"\r\n");
  std::ostringstream tabs;
  ASSERT_THAT(write_delimited_row(tabs, {"a", "b"}, '\t'), IsOk());
  EXPECT_EQ(tabs.str(), "\"a\"\t\"b\"\r\n");
  std::ostringstream broken;
  // A stream in a failed state makes the write return a kFilesystem error.
  broken.setstate(std::ios::badbit);
  EXPECT_THAT(write_delimited_row(broken, {"a"}, ','), IsErrorKind(ErrorKind::kFilesystem));
}

class ContactExport : public ::lumapost::testing::ContactsDbTest {};

TEST_F(ContactExport, WritesTheStandardAndActiveCustomColumnsForMatchingContacts) {
  // tier stays active. old is deactivated below, so it gets no column and its value 7 is not
  // exported.
  const auto tier = save_contact_custom_field(*db_, {std::nullopt, "tier", "Tier", "multi_select", {"a", "b"}, 0},
                                              clock_);
  const auto old = save_contact_custom_field(*db_, {std::nullopt, "old", "Old", "number", {}, 1}, clock_);
  ASSERT_THAT(tier, IsOk());
  ASSERT_THAT(old, IsOk());
  ASSERT_THAT(deactivate_contact_custom_field(*db_, {old->id, true}, clock_), IsOk());
  auto ana = contact_input("Ana", "Lim", "+60 12-345 6789", "ana@example.com");
  // This value starts with =, so it is exported with an apostrophe in front.
  ana.company = "=cmd|' /C calc'!A0";
  ana.custom_fields = {{tier->id, nlohmann::json::array({"a", "b"})}, {old->id, 7}};
  create(ana);
  const auto ben_id = create(contact_input("Ben", "Ong")).id;
  // The trashed contact is still exported by the default query, with lifecycle_state deleted.
  ASSERT_THAT(trash_contact(*db_, {ben_id, true}, clock_), IsOk());

  ExportContactsInput input;
  std::ostringstream out;
  ASSERT_THAT(write_contact_export(*db_, input, out), IsOkAndHolds(2u));
  // The phone is exported normalized and guarded because it starts with +. Multi-select values are
  // joined with |.
  EXPECT_EQ(out.str(), std::string("\xEF\xBB\xBF") + kHeader + ",\"custom:tier\"\r\n" +
                           "\"Ana\",\"Lim\",\"Ana Lim\",\"false\",\"ana@example.com\",\"'+60123456789\",\"\",\"\",\"\","
                           "\"\",\"'=cmd|' /C calc'!A0\",\"\",\"\",\"\",\"\",\"MYR\",\"\",\"Manual entry\",\"unknown\","
                           "\"\",\"\",\"\",\"\",\"\",\"false\",\"active\",\"a|b\"\r\n"
                           "\"Ben\",\"Ong\",\"Ben Ong\",\"false\",\"\",\"\",\"\",\"\",\"\",\"\",\"\",\"\",\"\",\"\","
                           "\"\",\"MYR\",\"\",\"Manual entry\",\"unknown\",\"\",\"\",\"\",\"\",\"\",\"true\","
                           "\"deleted\",\"\"\r\n");

  input.query.lifecycle_state = "active";
  std::ostringstream active;
  EXPECT_THAT(write_contact_export(*db_, input, active), IsOkAndHolds(1u));
  input.query = {};
  // Listing ids limits the export to those contacts. The tsv format switches the delimiter to a
  // tab.
  input.contact_ids = {ben_id};
  input.format = "tsv";
  std::ostringstream listed;
  ASSERT_THAT(write_contact_export(*db_, input, listed), IsOkAndHolds(1u));
  EXPECT_NE(listed.str().find("\"Ben\"\t\"Ong\""), std::string::npos);
  EXPECT_EQ(listed.str().find("Ana"), std::string::npos);
}

TEST_F(ContactExport, CancelledDialogWritesNothingAndAChosenPathGetsTheFile) {
  create(contact_input("Ana", "Lim"));
  Database& database = db_.database();
  const auto path = std::filesystem::temp_directory_path() / "lumapost-contacts-export-test.csv";
  std::filesystem::remove(path);
  // A null path counts as a cancelled dialog: zero rows and no file.
  const auto cancelled = export_contacts(database, {}, std::nullopt);
  ASSERT_THAT(cancelled, IsOk());
  EXPECT_TRUE(cancelled->cancelled);
  EXPECT_EQ(cancelled->rows, 0u);
  EXPECT_FALSE(std::filesystem::exists(path));

  const auto saved = export_contacts(database, {}, path);
  ASSERT_THAT(saved, IsOk());
  EXPECT_FALSE(saved->cancelled);
  EXPECT_EQ(saved->rows, 1u);
  // file_name holds only the last component of the path.
  EXPECT_EQ(saved->file_name, "lumapost-contacts-export-test.csv");
  EXPECT_GT(std::filesystem::file_size(path), 0u);
  std::filesystem::remove(path);

  ExportContactsInput xlsx;
  xlsx.format = "xlsx";
  // xlsx is refused before any file is created.
  EXPECT_THAT(export_contacts(database, xlsx, path), IsError(ErrorKind::kValidation, "unsupported export format"));
  EXPECT_FALSE(std::filesystem::exists(path));
}

}  // namespace
}  // namespace lumapost::contacts
