/*
 * Tests loading, archiving and hard-deleting one reply template record against a seeded database
 * holding an active template "live", which points at an archived attachment, and an already
 * archived template "gone". Each test calls the functions with the fixture's database and clock,
 * then queries the tables directly to check rows, timestamps and audit events. A shared refusal
 * table checks that archive and delete both reject a bad kind, a bad id or a missing confirmation
 * with validation errors before any row is touched.
 */
#include "application/templates/template_lifecycle.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

#include "support/expected_matchers.h"
#include "support/named_case.h"
#include "support/seed_rows.h"
#include "support/test_app.h"

namespace lumapost::templates {
namespace {

using ::lumapost::testing::CaseName;
using ::lumapost::testing::IsError;
using ::lumapost::testing::IsErrorKind;
using ::lumapost::testing::IsOk;
using ::lumapost::testing::NamedCase;
using ::lumapost::testing::seed_account_sql;
using ::lumapost::testing::TestAppFixture;

// The attachment has archived_at 7 and 'gone' has archived_at 2, while 'live' is active and
// references 'att-old'.
constexpr char kTemplates[] =
    "INSERT INTO reusable_attachments (id, workspace_id, original_filename, safe_relative_path, mime_type, "
    "byte_size, kind, created_at, archived_at) VALUES "
    "('att-old', 'local', 'old.pdf', 'resources/attachments/templates/b.pdf', 'application/pdf', 20, 'document', 6, 7);"
    "INSERT INTO message_templates (id, workspace_id, name, category, body, attachment_id, created_at, updated_at, "
    "archived_at) VALUES ('live', 'local', 'live', 'c', 'b', 'att-old', 1, 1, NULL), "
    "('gone', 'local', 'gone', 'c', 'b', NULL, 1, 1, 2)";

// Defaults to a confirmed action of kind "template", the only kind these tests expect to be
// accepted.
ReplyTemplateActionInput action(std::string id, bool confirmed = true, std::string kind = "template") {
  return ReplyTemplateActionInput{std::move(id), std::move(kind), confirmed};
}

class TemplateLifecycle : public TestAppFixture {
 protected:
  void SetUp() override { exec(kTemplates); }
  std::int64_t audits(const char* event) {
    // Counts audit rows of one event type, used to show that failed operations write nothing.
    return count("SELECT count(*) FROM audit_events WHERE event_type = '" + std::string(event) + "'");
  }
};

TEST_F(TemplateLifecycle, LoadShowsAnArchivedAttachmentAndRefusesOtherKinds) {
  // The attachment still appears on the loaded record even though its own row is archived.
  auto loaded = load_reply_template(*state_.db, "template", "live");
  ASSERT_THAT(loaded, IsOk());
  ASSERT_TRUE(loaded->attachment.has_value());
  EXPECT_EQ(loaded->attachment->file_name, "old.pdf");
  EXPECT_EQ(loaded->archived_at, std::nullopt);
  // Loading accepts an archived template, unlike archiving, which treats it as not found.
  EXPECT_THAT(load_reply_template(*state_.db, "template", "gone"), IsOk());
  EXPECT_THAT(load_reply_template(*state_.db, "quick_reply", "live"),
              IsError(ErrorKind::kValidation, "invalid template kind"));
  // Ids are not trimmed: " live " does not find "live".
  EXPECT_THAT(load_reply_template(*state_.db, "template", " live "), IsErrorKind(ErrorKind::kNotFound));
}

TEST_F(TemplateLifecycle, ArchiveSetsBothTimesAuditsAndAnswersTheRecord) {
  // With the clock at 5000, archived_at and updated_at both take that time, and the audit row
  // records entity type, entity id and occurred_at as "template|live|5000".
  clock_->set(5000);
  auto archived = archive_reply_template_record(*state_.db, action("live"), *clock_);
  ASSERT_THAT(archived, IsOk());
  EXPECT_EQ(archived->archived_at, 5000);
  EXPECT_EQ(archived->updated_at, 5000);
  EXPECT_EQ(text("SELECT entity_type || '|' || entity_id || '|' || occurred_at FROM audit_events "
                 "WHERE event_type = 'message_template.archived'"),
            "template|live|5000");
}

TEST_F(TemplateLifecycle, ArchivingAnArchivedTemplateIsNotFoundAndAuditsNothing) {
  // An already archived row counts as not found for archiving, and a padded id is not trimmed, so
  // neither call writes an audit.
  EXPECT_THAT(archive_reply_template_record(*state_.db, action("gone"), *clock_), IsErrorKind(ErrorKind::kNotFound));
  EXPECT_THAT(archive_reply_template_record(*state_.db, action(" live "), *clock_), IsErrorKind(ErrorKind::kNotFound));
  EXPECT_EQ(audits("message_template.archived"), 0);
}

TEST_F(TemplateLifecycle, DeleteRemovesArchivedOrActiveRowsButNotTheAttachment) {
  // Deletion accepts archived and active rows alike, leaves the referenced attachment row in
  // place, writes one audit per success, and a repeat delete of a removed id is not found and
  // writes none.
  ASSERT_THAT(delete_reply_template_record(*state_.db, action("gone"), *clock_), IsOk());
  ASSERT_THAT(delete_reply_template_record(*state_.db, action("live"), *clock_), IsOk());
  EXPECT_EQ(count("SELECT count(*) FROM message_templates"), 0);
  EXPECT_EQ(count("SELECT count(*) FROM reusable_attachments"), 1);
  EXPECT_EQ(audits("message_template.deleted"), 2);
  EXPECT_THAT(delete_reply_template_record(*state_.db, action("live"), *clock_), IsErrorKind(ErrorKind::kNotFound));
  EXPECT_EQ(audits("message_template.deleted"), 2);
}

TEST_F(TemplateLifecycle, DeleteOfAnOccasionDefaultTemplateChangesNothing) {
  // An occasion rule names 'live' as its default template, so deleting 'live' must fail.
  exec(seed_account_sql("acc-a") +
       "INSERT INTO occasion_rules (id, workspace_id, account_id, name, occasion_type, date_field_key, "
       "default_template_id, created_at, updated_at) VALUES ('rule', 'local', 'acc-a', 'Birthdays', 'birthday', "
       "'birthday', 'live', 1, 1)");
  auto deleted = delete_reply_template_record(*state_.db, action("live"), *clock_);
  ASSERT_FALSE(deleted.has_value());
  // Only the validation kind is ruled out, because the refusal here comes from the stored
  // reference rather than from the input.
  EXPECT_NE(deleted.error().kind(), ErrorKind::kValidation);
  EXPECT_EQ(count("SELECT count(*) FROM message_templates WHERE id = 'live'"), 1);
  EXPECT_EQ(count("SELECT count(*) FROM occasion_rules WHERE default_template_id = 'live'"), 1);
  EXPECT_EQ(audits("message_template.deleted"), 0);
}

// Each case is refused before any lookup, so the ids need not exist.
struct RefusalCase : NamedCase<RefusalCase> {
  // Archive and delete get the same input but word their confirmation refusals differently, hence
  // the two expected details.
  ReplyTemplateActionInput input;
  const char* archive_detail;
  const char* delete_detail;
};

class TemplateLifecycleRefusal : public TemplateLifecycle, public ::testing::WithParamInterface<RefusalCase> {};

// Order of checks: kind comes before an empty id and a missing confirmation, the id comes before
// confirmation, 101 characters is over the id limit, and an unknown but otherwise valid id is
// refused for lack of confirmation without being looked up.
INSTANTIATE_TEST_SUITE_P(
    Table, TemplateLifecycleRefusal,
    ::testing::Values(
        RefusalCase{"QuickReplyKindFirst", action("", false, "quick_reply"), "invalid template kind",
                    "invalid template kind"},
        RefusalCase{"CapitalKind", action("live", true, "Template"), "invalid template kind", "invalid template kind"},
        RefusalCase{"BlankIdBeforeConfirmation", action("  ", false), "invalid template identifier",
                    "invalid template identifier"},
        RefusalCase{"IdOf101", action(std::string(101, 'i')), "invalid template identifier",
                    "invalid template identifier"},
        RefusalCase{"Unconfirmed", action("no-such-template", false), "archiving a template requires confirmation",
                    "permanently deleting a template requires confirmation"}),
    CaseName());

TEST_P(TemplateLifecycleRefusal, RefusesBeforeAnyLookup) {
  EXPECT_THAT(archive_reply_template_record(*state_.db, GetParam().input, *clock_),
              IsError(ErrorKind::kValidation, GetParam().archive_detail));
  EXPECT_THAT(delete_reply_template_record(*state_.db, GetParam().input, *clock_),
              IsError(ErrorKind::kValidation, GetParam().delete_detail));
  // 'live' is the only unarchived row, so a count of 1 shows that neither call archived or deleted
  // anything.
  EXPECT_EQ(count("SELECT count(*) FROM message_templates WHERE archived_at IS NULL"), 1);
}

}  // namespace
}  // namespace lumapost::templates
