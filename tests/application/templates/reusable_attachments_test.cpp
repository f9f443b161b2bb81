/*
 * Tests the attachment type table and the registry functions against the fixture database. The
 * type test walks kAttachmentTypes in its listed order and checks case-insensitive lookup and
 * unsupported spellings. The registry tests check that a valid registration writes one row and one
 * audit event together. Every refused input leaves neither, a value the database rejects leaves
 * neither, and listing returns the newest 100 rows that are not archived.
 */
#include "application/templates/reusable_attachments.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "support/expected_matchers.h"
#include "support/named_case.h"
#include "support/test_app.h"

namespace lumapost::templates {
namespace {

using ::lumapost::testing::CaseName;
using ::lumapost::testing::IsError;
using ::lumapost::testing::IsErrorKind;
using ::lumapost::testing::IsOk;
using ::lumapost::testing::NamedCase;
using ::lumapost::testing::TestAppFixture;

// A valid registration in aggregate order: original name, relative path, MIME type, kind, size.
// The refusal cases change one field of it.
AttachmentRegistration photo(std::string path = "templates/a.jpg") {
  return {"PHOTO.JPG", std::move(path), "image/jpeg", "image", 10};
}

TEST(AttachmentTypes, ExtensionTableDecidesKindAndMimeType) {
  // Written by kind, each extension with its MIME type, in the order the dialog lists them.
  struct Kind {
    const char* kind;
    std::vector<std::pair<std::string, std::string>> types;
  };
  const Kind kinds[] = {
      {"image", {{"jpg", "image/jpeg"}, {"jpeg", "image/jpeg"}, {"png", "image/png"}, {"webp", "image/webp"}}},
      {"video", {{"mp4", "video/mp4"}, {"3gp", "video/3gpp"}}},
      {"voice",
       {{"aac", "audio/aac"}, {"mp3", "audio/mpeg"}, {"m4a", "audio/mp4"}, {"ogg", "audio/ogg"}, {"amr", "audio/amr"}}},
      {"document",
       {{"pdf", "application/pdf"},
        {"txt", "text/plain"},
        {"doc", "application/msword"},
        {"docx", "application/vnd.openxmlformats-officedocument.wordprocessingml.document"},
        {"xls", "application/vnd.ms-excel"},
        {"xlsx", "application/vnd.openxmlformats-officedocument.spreadsheetml.sheet"},
        {"ppt", "application/vnd.ms-powerpoint"},
        {"pptx", "application/vnd.openxmlformats-officedocument.presentationml.presentation"}}},
  };
  // Position in kAttachmentTypes, checked against the nested table. The table has 4 + 2 + 5 + 8 =
  // 19 entries, and the check after the loops rules out extra ones.
  std::size_t i = 0;
  for (const Kind& kind : kinds) {
    for (const auto& [extension, mime_type] : kind.types) {
      SCOPED_TRACE(extension);
      ASSERT_LT(i, kAttachmentTypes.size());
      EXPECT_EQ(kAttachmentTypes[i++].extension, extension);  // the dialog lists them in this order
      std::string upper = extension;
      // Casting to unsigned char keeps toupper defined for every char value. Both spellings must
      // map to the same kind and MIME type.
      for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
      for (const std::string& spelling : {extension, upper}) {
        const auto type = find_attachment_type(spelling);
        ASSERT_TRUE(type.has_value()) << spelling;
        EXPECT_EQ(type->kind, kind.kind);
        EXPECT_EQ(type->mime_type, mime_type);
      }
    }
  }
  EXPECT_EQ(i, kAttachmentTypes.size());
  // Empty text, a trailing space and a spelling with non-ASCII bytes are all refused, as well as
  // real but unlisted types.
  for (const char* unsupported : {"gif", "jfif", "mov", "csv", "", "jpg ", "j\xC3\xA9g"}) {
    EXPECT_FALSE(find_attachment_type(unsupported).has_value()) << unsupported;
  }
}

class AttachmentRegistry : public TestAppFixture {
 protected:
  std::int64_t rows() { return count("SELECT count(*) FROM reusable_attachments"); }
  std::int64_t audits() {
    return count("SELECT count(*) FROM audit_events WHERE event_type = 'reusable_attachment.imported'");
  }
};

TEST_F(AttachmentRegistry, RegistersAndAuditsInOneTransaction) {
  const auto record = register_reusable_attachment(*state_.db, photo(), *clock_);
  ASSERT_THAT(record, IsOk());
  EXPECT_EQ(record->file_name, "PHOTO.JPG");
  EXPECT_EQ(record->kind, "image");
  EXPECT_EQ(record->byte_size, 10);
  // created_at comes from the fixture clock, and the row is put in the 'local' workspace.
  EXPECT_EQ(record->created_at, clock_->now_ms());
  EXPECT_EQ(text("SELECT safe_relative_path || '|' || workspace_id FROM reusable_attachments"), "templates/a.jpg|local");
  // The audit row names the new attachment's id, the local user as actor and an empty JSON
  // summary.
  EXPECT_EQ(text("SELECT entity_type || '|' || entity_id || '|' || actor_type || '|' || summary_json_redacted "
                 "FROM audit_events WHERE event_type = 'reusable_attachment.imported'"),
            "reusable_attachment|" + record->id + "|local_user|{}");
}

struct RefusalCase : NamedCase<RefusalCase> {
  AttachmentRegistration input;
  const char* detail;
};

class AttachmentRegistrationRefusal : public AttachmentRegistry, public ::testing::WithParamInterface<RefusalCase> {};

TEST_P(AttachmentRegistrationRefusal, LeavesNoRowAndNoAudit) {
  EXPECT_THAT(register_reusable_attachment(*state_.db, GetParam().input, *clock_),
              IsError(ErrorKind::kValidation, GetParam().detail));
  EXPECT_EQ(rows(), 0);
  EXPECT_EQ(audits(), 0);
}

constexpr const char* kOutside = "attachment path must remain inside controlled storage";
constexpr const char* kMetadata = "invalid attachment metadata";

// Takes the registration by value, applies one change and returns the copy. The captureless
// lambdas below convert to this function pointer.
AttachmentRegistration with(AttachmentRegistration input, void (*change)(AttachmentRegistration&)) {
  change(input);
  return input;
}

// Three refusal messages are checked. The file name one covers names blank after whitespace or
// over 255 characters. The path one covers absolute paths, "." or ".." components, a backslash, a
// drive colon, an empty path and a trailing slash. The metadata one covers size 0 or over the
// limit, a kind not spelled exactly as the table has it, and a MIME type that is blank or over 120
// characters.
INSTANTIATE_TEST_SUITE_P(
    Table, AttachmentRegistrationRefusal,
    ::testing::Values(
        RefusalCase{"BlankFileName", with(photo(), [](auto& r) { r.original_file_name = " \t"; }),
                    "invalid attachment file name"},
        RefusalCase{"FileNameOver255", with(photo(), [](auto& r) { r.original_file_name = std::string(256, 'a'); }),
                    "invalid attachment file name"},
        RefusalCase{"AbsolutePath", photo("/templates/a.jpg"), kOutside},
        RefusalCase{"DotComponent", photo("templates/./a.jpg"), kOutside},
        RefusalCase{"DotDotComponent", photo("templates/../a.jpg"), kOutside},
        RefusalCase{"Backslash", photo("templates\\a.jpg"), kOutside},
        RefusalCase{"DriveColon", photo("C:templates/a.jpg"), kOutside},
        RefusalCase{"EmptyPath", photo(""), kOutside},
        RefusalCase{"TrailingSlash", photo("templates/"), kOutside},
        RefusalCase{"EmptySize", with(photo(), [](auto& r) { r.byte_size = 0; }), kMetadata},
        RefusalCase{"SizeOverLimit", with(photo(), [](auto& r) { r.byte_size = kMaxAttachmentBytes + 1; }), kMetadata},
        RefusalCase{"UnknownKind", with(photo(), [](auto& r) { r.kind = "Image"; }), kMetadata},
        RefusalCase{"BlankMimeType", with(photo(), [](auto& r) { r.mime_type = "  "; }), kMetadata},
        RefusalCase{"MimeTypeOver120", with(photo(), [](auto& r) { r.mime_type = std::string(121, 'm'); }),
                    kMetadata}),
    CaseName());

TEST_F(AttachmentRegistry, TwoDotsInsideANameAreLeftToTheDatabase) {
  // "a..jpg" passes the component check because ".." is not a whole component. The database then
  // rejects it, and the audit event is not kept either.
  EXPECT_THAT(register_reusable_attachment(*state_.db, photo("templates/a..jpg"), *clock_),
              IsErrorKind(ErrorKind::kDatabase));
  EXPECT_EQ(rows(), 0);
  EXPECT_EQ(audits(), 0);
}

TEST_F(AttachmentRegistry, ListsTheNewest100ActiveOnes) {
  // 102 rows: two archived ones at the newest instants, and pairs sharing an instant.
  for (int i = 0; i < 102; ++i) {
    const std::string n = std::to_string(i);
    // Integer division pairs rows on one instant: 98 and 99 share 1049, and 100 and 101 share 1050
    // but are archived.
    const std::string created = std::to_string(1000 + i / 2);
    // Ids are zero-padded to three digits so their text order matches their number order, which
    // the tie-break relies on.
    exec("INSERT INTO reusable_attachments (id, workspace_id, original_filename, safe_relative_path, mime_type, "
         "byte_size, kind, created_at, archived_at) VALUES ('att-" + std::string(i < 10 ? "00" : i < 100 ? "0" : "") + n +
         "', 'local', 'f" + n + ".pdf', 'templates/f" + n + ".pdf', 'application/pdf', 1, 'document', " + created +
         ", " + (i >= 100 ? "5" : "NULL") + ")");
  }
  const auto list = query_reusable_attachments(*state_.db);
  ASSERT_THAT(list, IsOk());
  ASSERT_EQ(list->size(), 100u);
  EXPECT_EQ(list->front().id, "att-099");  // created 1049, tie with att-098 broken by id
  EXPECT_EQ((*list)[1].id, "att-098");
  // att-000 and att-001 share 1000, and ids break ties in descending order, so att-000 comes last.
  EXPECT_EQ(list->back().id, "att-000");
}

}  // namespace
}  // namespace lumapost::templates
