/*
 * Tests upsert_reply_template, which validates a SaveReplyTemplateInput, inserts or updates a
 * message_templates row and writes one message_template.saved audit row for each successful save.
 * The TemplateSave fixture sends every call through save() with the fixture's database and clock,
 * so stored times can be compared with clock_->now_ms(). A parameterised table spoils a valid
 * input one fault at a time to fix which fault is reported first. It also checks that a refused
 * save leaves the seeded rows and the audit table untouched. The remaining tests cover the
 * accepted limits, trimming, where names must be unique, and how an update treats account,
 * creation time and attachment.
 */
#include "application/templates/template_save.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

#include "application/templates/template_meta_check.h"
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
using ::testing::ElementsAre;

// Two reusable attachments: att-1 is live (archived_at NULL) and att-old is archived at 7, which
// the save treats as not found. The fixture does not seed attachments, so each test that needs
// them runs this first.
constexpr char kAttachment[] =
    "INSERT INTO reusable_attachments (id, workspace_id, original_filename, safe_relative_path, mime_type, "
    "byte_size, kind, created_at, archived_at) VALUES "
    "('att-1', 'local', 'photo.jpg', 'resources/attachments/templates/a.jpg', 'image/jpeg', 10, 'image', 5, NULL), "
    "('att-old', 'local', 'old.pdf', 'resources/attachments/templates/b.pdf', 'application/pdf', 20, 'document', 6, 7)";

// Valid baseline input. The name has surrounding spaces to show trimming, and the body mixes a
// capitalised named placeholder with a numbered one padded by spaces, which the save reports as
// "first_name" and "2". Language, review status, shortcut and config are left unset so that the
// defaults can be observed.
SaveReplyTemplateInput order_update() {
  SaveReplyTemplateInput input;
  input.kind = "template";
  input.name = " order_update ";
  input.category = "UTILITY";
  input.body = "Hi {{First_Name}}, order {{ 2 }} is ready";
  input.missing_value_behavior = "keep";
  input.is_active = true;
  return input;
}

class TemplateSave : public TestAppFixture {
 protected:
  // Every save in these tests goes through the fixture's own database and clock, so created_at and
  // updated_at equal clock_->now_ms() unless the clock is advanced.
  Result<ReplyTemplateRecord> save(const SaveReplyTemplateInput& input) {
    return upsert_reply_template(*state_.db, input, *clock_);
  }
  // Counts only save events, so audit rows of any other type do not affect the totals checked
  // here.
  std::int64_t saved_audits() { return count("SELECT count(*) FROM audit_events WHERE event_type = 'message_template.saved'"); }
};

TEST_F(TemplateSave, CreatesTemplateWithDefaultsAndOneAuditRow) {
  auto saved = save(order_update());
  ASSERT_THAT(saved, IsOk());
  EXPECT_EQ(saved->name, "order_update");
  EXPECT_EQ(saved->kind, "template");
  // Variables are lower-cased and stripped of inner spaces, in order of first appearance.
  EXPECT_THAT(saved->variables, ElementsAre("first_name", "2"));
  EXPECT_EQ(saved->language, "en_US");
  EXPECT_EQ(saved->review_status, "draft");
  EXPECT_EQ(saved->meta_source, "local");
  EXPECT_EQ(saved->shortcut, std::nullopt);
  EXPECT_TRUE(saved->is_active);
  // With no config given, the stored config is the default one, which uses the named parameter
  // format.
  EXPECT_EQ(saved->meta_template_config, default_template_meta_config());
  EXPECT_EQ(saved->meta_template_config["parameterFormat"], "named");
  EXPECT_EQ(saved->created_at, clock_->now_ms());
  EXPECT_EQ(saved->updated_at, saved->created_at);
  // The generated id has 36 characters.
  EXPECT_EQ(saved->id.size(), 36u);
  // The variable list is stored as a compact JSON array in the same order.
  EXPECT_EQ(text("SELECT variables_json FROM message_templates"), R"(["first_name","2"])");
  // Each save writes an audit row with an empty redacted summary, the local_user actor and the
  // clock's time.
  EXPECT_EQ(text("SELECT event_type || '|' || entity_type || '|' || actor_type || '|' || summary_json_redacted || "
                 "'|' || occurred_at FROM audit_events WHERE entity_id = (SELECT id FROM message_templates)"),
            "message_template.saved|template|local_user|{}|" + std::to_string(clock_->now_ms()));
}

// Members unknown to the save (aExtra, zExtra) are kept, and the stored text has no spaces and
// sorts members by key.
TEST_F(TemplateSave, StoresGivenConfigurationCompactlyWithMembersSorted) {
  auto input = order_update();
  input.meta_template_config = json::Value::parse(
      R"({"parameterFormat":"numbered","header":{"type":"none"},"buttons":[],"zExtra":1,"aExtra":true})");
  ASSERT_THAT(save(input), IsOk());
  EXPECT_EQ(text("SELECT meta_config_json FROM message_templates"),
            R"({"aExtra":true,"buttons":[],"header":{"type":"none"},"parameterFormat":"numbered","zExtra":1})");
}

// An explicit JSON null is treated like an absent config and replaced by the default.
TEST_F(TemplateSave, NullConfigurationStoresTheDefault) {
  auto input = order_update();
  input.meta_template_config = json::Value();
  auto saved = save(input);
  ASSERT_THAT(saved, IsOk());
  EXPECT_EQ(saved->meta_template_config, default_template_meta_config());
}

// One faulty field at a time on top of a valid input; the second fault of each case is one that
// would be reported later, so the case also shows the order.
struct OrderCase : NamedCase<OrderCase> {
  // Applies one fault that is checked early and, in most cases, a second fault that is checked
  // later, so the expected error proves the order of the checks.
  void (*spoil)(SaveReplyTemplateInput&);
  ErrorKind kind;
  const char* detail;
};

// One character over the 512-character name limit.
const std::string kLongName(513, 'a');

class TemplateSaveOrder : public TemplateSave, public ::testing::WithParamInterface<OrderCase> {};


// From the second faults, the checks run in this order: kind, account id, missing-value behavior,
// category, body, placeholders and their count, review status, language, config, template id,
// attachment id, attachment lookup, name format, template lookup, name conflict, archived state.
// Identifiers over 100 characters are refused even after trimming. A blank id is looked up rather
// than treated as a create. "taken" conflicts with the stored "TAKEN", so names are compared
// without regard to case.
INSTANTIATE_TEST_SUITE_P(
    Table, TemplateSaveOrder,
    ::testing::Values(
        OrderCase{"QuickReplyKind", [](SaveReplyTemplateInput& i) { i.kind = "quick_reply"; i.account_id = ""; },
                  ErrorKind::kValidation, "invalid template kind"},
        OrderCase{"CapitalKind", [](SaveReplyTemplateInput& i) { i.kind = "Template"; }, ErrorKind::kValidation, "invalid template kind"},
        OrderCase{"BlankAccountBeforeBehavior", [](SaveReplyTemplateInput& i) { i.account_id = "  "; i.missing_value_behavior = "Keep"; },
                  ErrorKind::kValidation, "invalid template identifier"},
        OrderCase{"AccountOf101", [](SaveReplyTemplateInput& i) { i.account_id = std::string(101, 'a'); },
                  ErrorKind::kValidation, "invalid template identifier"},
        OrderCase{"BehaviorWithSpace", [](SaveReplyTemplateInput& i) { i.missing_value_behavior = " keep"; i.category = ""; },
                  ErrorKind::kValidation, "invalid missing-value behavior"},
        OrderCase{"Category81", [](SaveReplyTemplateInput& i) { i.category = std::string(81, 'c'); i.body = " "; },
                  ErrorKind::kValidation, "category must contain 1 to 80 characters"},
        OrderCase{"CategoryBlank", [](SaveReplyTemplateInput& i) { i.category = "   "; }, ErrorKind::kValidation,
                  "category must contain 1 to 80 characters"},
        OrderCase{"BodyBlank", [](SaveReplyTemplateInput& i) { i.body = "   "; }, ErrorKind::kValidation,
                  "body must contain 1 to 10000 characters"},
        OrderCase{"Body10001", [](SaveReplyTemplateInput& i) { i.body = std::string(10001, 'b'); }, ErrorKind::kValidation,
                  "body must contain 1 to 10000 characters"},
        OrderCase{"BadPlaceholder", [](SaveReplyTemplateInput& i) { i.body = "Hi {{first name}}"; i.language = "xx"; },
                  ErrorKind::kValidation, "template variables must use {{field_name}} syntax"},
        OrderCase{"FiftyOneVariables",
                  [](SaveReplyTemplateInput& i) {
                    // Builds 51 distinct placeholders, v0 to v50, one past the limit. The bogus
                    // review status would only be reported later.
                    i.body.clear();
                    for (int n = 0; n < 51; ++n) i.body += "{{v" + std::to_string(n) + "}} ";
                    i.review_status = "bogus";
                  },
                  ErrorKind::kValidation, "a template can reference at most 50 variables"},
        OrderCase{"ReviewStatusWithSpace", [](SaveReplyTemplateInput& i) { i.review_status = " draft"; i.language = "xx"; },
                  ErrorKind::kValidation, "invalid template review status"},
        OrderCase{"LanguageLowerCase", [](SaveReplyTemplateInput& i) { i.language = "en_us"; i.meta_template_config = "x"; },
                  ErrorKind::kValidation, "invalid template language code"},
        OrderCase{"ConfigString", [](SaveReplyTemplateInput& i) { i.meta_template_config = "x"; i.id = std::string(101, 'i'); },
                  ErrorKind::kValidation, "invalid Meta template buttons"},
        OrderCase{"ConfigBadFormat",
                  [](SaveReplyTemplateInput& i) { i.meta_template_config = json::Value::parse(R"({"buttons":[],"parameterFormat":"x"})"); },
                  ErrorKind::kValidation, "invalid Meta template component configuration"},
        OrderCase{"IdOf101", [](SaveReplyTemplateInput& i) { i.id = " " + std::string(101, 'i') + " "; i.name = "Bad"; },
                  ErrorKind::kValidation, "invalid template identifier"},
        OrderCase{"AttachmentOf101BeforeName", [](SaveReplyTemplateInput& i) { i.attachment_id = std::string(101, 'a'); i.name = "Bad"; },
                  ErrorKind::kValidation, "invalid template identifier"},
        OrderCase{"ArchivedAttachmentBeforeName", [](SaveReplyTemplateInput& i) { i.attachment_id = "att-old"; i.name = "Bad"; },
                  ErrorKind::kNotFound, ""},
        OrderCase{"NameUpperCase", [](SaveReplyTemplateInput& i) { i.name = "Order"; i.id = "missing"; }, ErrorKind::kValidation,
                  "template name must use lowercase letters, numbers, and underscores and contain 1 to 512 characters"},
        OrderCase{"NameHyphen", [](SaveReplyTemplateInput& i) { i.name = "order-update"; }, ErrorKind::kValidation,
                  "template name must use lowercase letters, numbers, and underscores and contain 1 to 512 characters"},
        OrderCase{"NameInnerSpace", [](SaveReplyTemplateInput& i) { i.name = "order update"; }, ErrorKind::kValidation,
                  "template name must use lowercase letters, numbers, and underscores and contain 1 to 512 characters"},
        OrderCase{"NameAccented", [](SaveReplyTemplateInput& i) { i.name = "caf\u00e9"; }, ErrorKind::kValidation,
                  "template name must use lowercase letters, numbers, and underscores and contain 1 to 512 characters"},
        OrderCase{"NameEmpty", [](SaveReplyTemplateInput& i) { i.name = "  "; }, ErrorKind::kValidation,
                  "template name must use lowercase letters, numbers, and underscores and contain 1 to 512 characters"},
        OrderCase{"Name513", [](SaveReplyTemplateInput& i) { i.name = kLongName; }, ErrorKind::kValidation,
                  "template name must use lowercase letters, numbers, and underscores and contain 1 to 512 characters"},
        OrderCase{"UnknownId", [](SaveReplyTemplateInput& i) { i.id = "missing"; i.name = "taken"; }, ErrorKind::kNotFound, ""},
        OrderCase{"BlankIdIsNotACreate", [](SaveReplyTemplateInput& i) { i.id = "   "; }, ErrorKind::kNotFound, ""},
        OrderCase{"NameTakenInOtherCase", [](SaveReplyTemplateInput& i) { i.name = "taken"; }, ErrorKind::kConflict,
                  "an active template already uses that name"},
        OrderCase{"ArchivedTemplate", [](SaveReplyTemplateInput& i) { i.id = "tpl-archived"; }, ErrorKind::kConflict,
                  "archived templates cannot be changed"}),
    CaseName());

// Every case must fail and leave the seeded data exactly as it was.
TEST_P(TemplateSaveOrder, ReportsTheFirstFaultAndWritesNothing) {
  exec(kAttachment);
  // tpl-taken holds the live name TAKEN and tpl-archived is archived at 2. Both have updated_at 1,
  // so any update would show up below.
  exec("INSERT INTO message_templates (id, workspace_id, name, category, body, created_at, updated_at, archived_at) "
       "VALUES ('tpl-taken', 'local', 'TAKEN', 'c', 'b', 1, 1, NULL), "
       "('tpl-archived', 'local', 'gone', 'c', 'b', 1, 1, 2)");
  auto input = order_update();
  GetParam().spoil(input);
  auto saved = save(input);
  // Not-found errors carry no detail text, so only their kind is matched.
  if (GetParam().kind == ErrorKind::kNotFound) {
    EXPECT_THAT(saved, IsErrorKind(ErrorKind::kNotFound));
  } else {
    EXPECT_THAT(saved, IsError(GetParam().kind, GetParam().detail));
  }
  // Still the two seeded rows, neither one touched, and no save audit.
  EXPECT_EQ(count("SELECT count(*) FROM message_templates"), 2);
  EXPECT_EQ(count("SELECT count(*) FROM message_templates WHERE updated_at <> 1"), 0);
  EXPECT_EQ(saved_audits(), 0);
}

// Each value sits exactly at its upper limit and is accepted.
TEST_F(TemplateSave, AcceptsTheLimitsAndStoresTrimmedValues) {
  exec(kAttachment);
  auto input = order_update();
  input.name = std::string(512, 'n');
  input.category = "  " + std::string(79, 'c') + "\u00e9  ";  // 80 characters, one of two bytes
  input.body = " " + std::string(9998, 'b') + " ";             // 10,000 with the spaces kept
  input.language = " pt_BR ";
  input.attachment_id = " att-1 ";
  input.review_status = "reviewed";
  auto saved = save(input);
  ASSERT_THAT(saved, IsOk());
  // The category is trimmed, and its limit counts characters, so 79 letters plus one two-byte
  // character pass as 80.
  EXPECT_EQ(saved->category, std::string(79, 'c') + "\u00e9");
  // The body is stored untrimmed, and its surrounding spaces count toward the 10,000 limit.
  EXPECT_EQ(saved->body, input.body);
  EXPECT_EQ(saved->language, "pt_BR");
  EXPECT_EQ(saved->review_status, "reviewed");
  ASSERT_TRUE(saved->attachment.has_value());
  // The attachment id is trimmed before lookup, and the record returned is built from the att-1
  // row.
  EXPECT_EQ(*saved->attachment, (ReusableAttachmentRecord{"att-1", "photo.jpg", "image/jpeg", 10, "image", 5}));
}

// "{{V0}}" and "{{v0}}" fold into one variable. With v1 to v49 that makes exactly 50, which is the
// limit and passes.
TEST_F(TemplateSave, FiftyVariablesPassAndRepeatsInAnyCaseCountOnce) {
  auto input = order_update();
  input.body = "{{V0}} {{v0}}";
  for (int n = 1; n < 50; ++n) input.body += " {{v" + std::to_string(n) + "}}";
  auto saved = save(input);
  ASSERT_THAT(saved, IsOk());
  EXPECT_EQ(saved->variables.size(), 50u);
}

// An attachment id that is only spaces means no attachment rather than a failed lookup.
TEST_F(TemplateSave, BlankAttachmentMeansNone) {
  auto input = order_update();
  input.attachment_id = "   ";
  auto saved = save(input);
  ASSERT_THAT(saved, IsOk());
  EXPECT_FALSE(saved->attachment.has_value());
}

// A name conflicts only with an active template of the same language and account.
TEST_F(TemplateSave, NameMayRepeatAcrossLanguageAccountOrArchivedTemplates) {
  exec(seed_account_sql("acc-a") + seed_account_sql("acc-b"));
  exec("INSERT INTO message_templates (id, workspace_id, account_id, name, category, body, created_at, updated_at, "
       "archived_at) VALUES ('old', 'local', 'acc-a', 'order_update', 'c', 'b', 1, 1, 2)");
  auto input = order_update();
  input.account_id = "acc-a";
  // This passes: the same name in acc-a exists only on an archived row.
  ASSERT_THAT(save(input), IsOk());  // the same-named template is archived
  input.language = "de";
  EXPECT_THAT(save(input), IsOk());
  // Clearing the language brings back the default en_US, so the next save differs from the first
  // only by account.
  input.language = std::nullopt;
  input.account_id = "acc-b";
  EXPECT_THAT(save(input), IsOk());
  input.account_id = std::nullopt;
  EXPECT_THAT(save(input), IsOk());
  // The second save without account or language repeats the previous one and conflicts.
  EXPECT_THAT(save(input), IsError(ErrorKind::kConflict, "an active template already uses that name"));
}

// The update below gives no account, so the conflict check uses the account already stored on the
// row.
TEST_F(TemplateSave, UpdateWithoutAccountIsCheckedAgainstTheAccountItKeeps) {
  exec(seed_account_sql("acc-a"));
  auto first = order_update();
  first.account_id = "acc-a";
  ASSERT_THAT(save(first), IsOk());
  auto second = order_update();
  second.name = "other_name";
  second.account_id = "acc-a";
  auto other = save(second);
  ASSERT_THAT(other, IsOk());

  auto rename = order_update();  // no accountId: the row keeps acc-a
  rename.id = other->id;
  // Renaming to order_update collides with the first template, which is also in acc-a.
  EXPECT_THAT(save(rename), IsError(ErrorKind::kConflict, "an active template already uses that name"));
  // The refused rename leaves the stored name as it was.
  EXPECT_EQ(text("SELECT name FROM message_templates WHERE id = '" + other->id + "'"), "other_name");
}

// An update replaces the content fields that are given, keeps account and created_at when they are
// absent, and drops an attachment that is not given again.
TEST_F(TemplateSave, UpdateReplacesContentKeepsAccountAndCreationAndClearsAttachment) {
  exec(kAttachment + std::string(";") + seed_account_sql("acc-a") + seed_account_sql("acc-b"));
  auto input = order_update();
  input.account_id = "acc-a";
  input.attachment_id = "att-1";
  auto created = save(input);
  ASSERT_THAT(created, IsOk());
  clock_->advance(1000);

  SaveReplyTemplateInput update = order_update();
  // The id is trimmed before the row is looked up.
  update.id = " " + created->id + " ";
  update.body = "Plain text";
  auto updated = save(update);
  ASSERT_THAT(updated, IsOk());
  EXPECT_EQ(updated->id, created->id);
  EXPECT_EQ(updated->account_id, "acc-a");
  EXPECT_EQ(updated->body, "Plain text");
  // Plain text has no placeholders, so the stored variable list becomes empty.
  EXPECT_TRUE(updated->variables.empty());
  EXPECT_FALSE(updated->attachment.has_value());
  EXPECT_EQ(updated->created_at, created->created_at);
  // Only updated_at follows the clock, which was advanced by 1000 ms.
  EXPECT_EQ(updated->updated_at, created->created_at + 1000);

  // An account that is given explicitly moves the template to that account.
  update.account_id = "acc-b";
  auto moved = save(update);
  ASSERT_THAT(moved, IsOk());
  EXPECT_EQ(moved->account_id, "acc-b");
  // One create and two updates give three save audits.
  EXPECT_EQ(saved_audits(), 3);
}

// Whether the account exists is not checked during validation. The write itself fails, and neither
// the template nor its audit row remains.
TEST_F(TemplateSave, UnknownAccountFailsAtTheWriteWithNothingStored) {
  auto input = order_update();
  input.account_id = "no-such-account";
  auto saved = save(input);
  ASSERT_FALSE(saved.has_value());
  EXPECT_NE(saved.error().kind(), ErrorKind::kValidation);
  EXPECT_EQ(count("SELECT count(*) FROM message_templates"), 0);
  EXPECT_EQ(saved_audits(), 0);
}

}  // namespace
}  // namespace lumapost::templates
