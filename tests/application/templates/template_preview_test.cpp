/*
 * Tests preview_reply_template_body, which renders a template body against an optional contact,
 * account and attachment and reports the variables used, which are missing or unknown, the block
 * reasons and whether the template can be used. The kAisha seed gives one contact with a blank
 * last name, a padded company, two phone rows, a lead source and custom values of several JSON
 * kinds, plus one inactive field. The render table shares a single seeded database through
 * SharedTestAppFixture; the attachment fixture adds accounts with different capability rows and an
 * active and an archived attachment. Other tests cover lookups that end in not found and inputs
 * refused before any read.
 */
#include "application/templates/template_preview.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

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
using ::lumapost::testing::seed_contact_sql;
using ::lumapost::testing::SharedTestAppFixture;
using ::lumapost::testing::TestAppFixture;
using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::IsEmpty;
using Texts = std::vector<std::string>;

// Aisha: a blank last name, a company with spaces, two phone rows (the primary one is younger),
// the manual lead source and custom values of every JSON kind; 'retired' is an inactive field.
constexpr char kAisha[] =
    "INSERT INTO contacts (id, workspace_id, first_name, last_name, display_name, company, source_id, "
    "created_at, updated_at) VALUES ('aisha', 'local', 'Aisha', '   ', 'Aisha', ' Acme ', 'source-manual', 1, 1);"
    "INSERT INTO contact_identifiers (id, contact_id, identifier_type, raw_value, normalized_value, is_primary, "
    "created_at) VALUES ('p1', 'aisha', 'phone', '011-111', '+6011111', 0, 1), "
    "('p2', 'aisha', 'phone', '012 222', '+6012222', 1, 2);"
    "INSERT INTO contact_custom_field_definitions (id, workspace_id, field_key, label, field_type, sort_order, "
    "is_active) VALUES ('d1', 'local', 'tier', 'Tier', 'multi_select', 1, 1), "
    "('d2', 'local', 'vip', 'VIP', 'boolean', 2, 1), ('d3', 'local', 'score', 'Score', 'number', 3, 1), "
    "('d4', 'local', 'nothing', 'Nothing', 'text', 4, 1), ('d5', 'local', 'shape', 'Shape', 'text', 5, 1), "
    "('d6', 'local', 'retired', 'Retired', 'text', 6, 0);"
    "INSERT INTO contact_custom_field_values (contact_id, field_definition_id, value_json, updated_at) VALUES "
    "('aisha', 'd1', '[\"a\",1,\"b\"]', 1), ('aisha', 'd2', 'true', 1), ('aisha', 'd3', '1.5', 1), "
    "('aisha', 'd4', 'null', 1), ('aisha', 'd5', '{\"x\":\"y\"}', 1), ('aisha', 'd6', '\"old\"', 1)";

class TemplatePreview : public TestAppFixture {
 protected:
  void SetUp() override { exec(kAisha); }
  // Shorthand for calling the function under test with this fixture's database.
  Result<ReplyTemplatePreview> preview(const PreviewReplyTemplateInput& input) {
    return preview_reply_template_body(*state_.db, input);
  }
};

// behavior is the missing-value behavior ("keep", "empty" or "block"); missing, unknown and
// reasons are the exact lists expected back, in order.
struct RenderCase : NamedCase<RenderCase> {
  const char* body;
  const char* behavior;
  bool with_contact;
  const char* rendered;
  Texts missing;
  Texts unknown;
  Texts reasons;
};

class TemplatePreviewRender : public SharedTestAppFixture<TemplatePreviewRender>,
                              public ::testing::WithParamInterface<RenderCase> {
 public:
  static std::string seed_sql() { return kAisha; }
};

// Under keep a missing value leaves the placeholder as written, under empty it becomes nothing,
// and under block it stays and adds missing_values. Numbered placeholders stay under every
// behavior and add unknown_variables. Names match without regard to case. A blank value counts as
// missing, while a value's own spaces are kept. phone takes the primary row's raw value. A
// multi-select joins only its strings ("a, b"), null and object values count as missing, an
// inactive field is unknown, and unknown_variables always comes before missing_values.
INSTANTIATE_TEST_SUITE_P(
    Table, TemplatePreviewRender,
    ::testing::Values(
        RenderCase{"FirstNameFilled", "Dear {{ first_name }}", "keep", true, "Dear Aisha", {}, {}, {}},
        RenderCase{"NoContactEmptyDrops", "Hi {{first_name}}!", "empty", false, "Hi !", {"first_name"}, {}, {}},
        RenderCase{"NoContactKeepStays", "Hi {{ first_name }}!", "keep", false, "Hi {{ first_name }}!",
                   {"first_name"}, {}, {}},
        RenderCase{"NoContactBlockStaysAndBlocks", "Hi {{first_name}}!", "block", false, "Hi {{first_name}}!",
                   {"first_name"}, {}, {"missing_values"}},
        RenderCase{"NumberStaysUnderEmpty", "Code {{1}}", "empty", true, "Code {{1}}", {}, {"1"},
                   {"unknown_variables"}},
        RenderCase{"NumberStaysUnderKeep", "Code {{ 1 }}", "keep", false, "Code {{ 1 }}", {}, {"1"},
                   {"unknown_variables"}},
        RenderCase{"MixedCaseNameUnderKeep", "{{First_Name}}", "keep", true, "Aisha", {}, {}, {}},
        RenderCase{"MixedCaseNameUnderEmpty", "{{First_Name}}", "empty", true, "Aisha", {}, {}, {}},
        RenderCase{"MixedCaseNameUnderBlock", "{{First_Name}}", "block", true, "Aisha", {}, {}, {}},
        RenderCase{"MixedCaseUnknownStaysUnderEmpty", "VIP: {{Vip}}", "empty", true, "VIP: {{Vip}}", {}, {"vip"},
                   {"unknown_variables"}},
        RenderCase{"BlankValueKeptUnderKeep", "{{last_name}}.", "keep", true, "{{last_name}}.", {"last_name"}, {}, {}},
        RenderCase{"BlankValueDroppedUnderEmpty", "{{last_name}}.", "empty", true, ".", {"last_name"}, {}, {}},
        RenderCase{"ValueKeepsItsSpaces", "[{{company}}]", "block", true, "[ Acme ]", {}, {}, {}},
        RenderCase{"PrimaryPhoneAndLeadSource", "{{phone}} via {{source_name}}", "block", true,
                   "012 222 via Manual entry", {}, {}, {}},
        RenderCase{"CustomValuesBecomeText", "{{custom.tier}}|{{custom.vip}}|{{custom.score}}", "block", true,
                   "a, b|true|1.5", {}, {}, {}},
        RenderCase{"CustomNullAndObjectAreMissing", "{{custom.nothing}}{{custom.shape}}", "block", true,
                   "{{custom.nothing}}{{custom.shape}}", {"custom.nothing", "custom.shape"}, {}, {"missing_values"}},
        RenderCase{"InactiveCustomFieldIsUnknown", "{{custom.retired}}", "empty", true, "{{custom.retired}}", {},
                   {"custom.retired"}, {"unknown_variables"}},
        RenderCase{"ReasonsInFixedOrder", "{{first_name}} {{1}}", "block", false, "{{first_name}} {{1}}",
                   {"first_name"}, {"1"}, {"unknown_variables", "missing_values"}},
        RenderCase{"EmptyBody", "", "block", false, "", {}, {}, {}}),
    CaseName());

TEST_P(TemplatePreviewRender, RendersAndReportsTheVariables) {
  const RenderCase& c = GetParam();
  PreviewReplyTemplateInput input{c.body, c.behavior, std::nullopt, std::nullopt, std::nullopt};
  // The padded id " aisha " still finds the contact, so contact ids are trimmed before lookup.
  if (c.with_contact) input.contact_id = " aisha ";
  auto result = preview_reply_template_body(*app_->state->db, input);
  ASSERT_THAT(result, IsOk());
  EXPECT_EQ(result->rendered_text, c.rendered);
  EXPECT_THAT(result->missing_variables, ElementsAreArray(c.missing));
  EXPECT_THAT(result->unknown_variables, ElementsAreArray(c.unknown));
  EXPECT_THAT(result->block_reasons, ElementsAreArray(c.reasons));
  // With no attachment given, attachment_supported stays true in every case.
  EXPECT_TRUE(result->attachment_supported);
  // can_use is true exactly when the case expects no block reasons.
  EXPECT_EQ(result->can_use, c.reasons.empty());
}

TEST_F(TemplatePreview, VariablesAreLowerCaseOnceInOrder) {
  auto result = preview({"{{First_Name}} {{ 2 }} {{FIRST_NAME}} {{vip}}", "keep", "aisha", std::nullopt, std::nullopt});
  ASSERT_THAT(result, IsOk());
  // Variables are lower-cased and listed once each, in order of first appearance, so FIRST_NAME
  // repeats first_name and is dropped.
  EXPECT_THAT(result->variables, ElementsAre("first_name", "2", "vip"));
}

class TemplatePreviewAttachment : public TemplatePreview {
 protected:
  void SetUp() override {
    TemplatePreview::SetUp();
    // acc-images supports images and acc-text does not; acc-bare's capability row is deleted so it
    // has none; attachment 'old' has archived_at 2 while 'photo' is active.
    exec(seed_account_sql("acc-images") + seed_account_sql("acc-text") + seed_account_sql("acc-bare") +
         seed_account_sql("acc-archived", "connected", "9") +
         "INSERT OR REPLACE INTO account_capabilities (account_id, supports_text, supports_images, updated_at) VALUES "
         "('acc-images', 1, 1, 1), ('acc-text', 1, 0, 1), ('acc-archived', 1, 1, 1);"
         "DELETE FROM account_capabilities WHERE account_id = 'acc-bare';"
         "INSERT INTO reusable_attachments (id, workspace_id, original_filename, safe_relative_path, mime_type, "
         "byte_size, kind, created_at, archived_at) VALUES "
         "('photo', 'local', 'p.jpg', 'resources/attachments/templates/p.jpg', 'image/jpeg', 1, 'image', 1, NULL), "
         "('old', 'local', 'o.jpg', 'resources/attachments/templates/o.jpg', 'image/jpeg', 1, 'image', 1, 2)");
  }
  Result<ReplyTemplatePreview> with(std::optional<std::string> account, std::optional<std::string> attachment,
                                    const char* body = "Hello") {
    // Always uses block behavior and no contact, so any block reasons come from the body or from
    // the attachment check.
    return preview({body, "block", std::nullopt, std::move(account), std::move(attachment)});
  }
};

TEST_F(TemplatePreviewAttachment, AttachmentWithoutAccountNeedsOneAndReadsNoAccount) {
  // A blank account with an attachment adds account_required after the body's reasons and clears
  // attachment_supported.
  auto result = with("   ", "photo", "{{1}} {{first_name}}");
  ASSERT_THAT(result, IsOk());
  EXPECT_THAT(result->block_reasons, ElementsAre("unknown_variables", "missing_values", "account_required"));
  EXPECT_FALSE(result->attachment_supported);
  EXPECT_FALSE(result->can_use);
}

TEST_F(TemplatePreviewAttachment, TheAccountMustSupportTheAttachmentKind) {
  // Both ids are trimmed here, and an account with image support accepts the image attachment.
  auto supported = with(" acc-images ", " photo ");
  ASSERT_THAT(supported, IsOk());
  EXPECT_TRUE(supported->attachment_supported);
  EXPECT_TRUE(supported->can_use);

  // acc-text lacks image support, so the only reason is attachment_unsupported.
  auto unsupported = with("acc-text", "photo");
  ASSERT_THAT(unsupported, IsOk());
  EXPECT_THAT(unsupported->block_reasons, ElementsAre("attachment_unsupported"));
  EXPECT_FALSE(unsupported->attachment_supported);
}

TEST_F(TemplatePreviewAttachment, AnAccountAloneIsNotLookedAt) {
  // With a blank attachment the account is never read, so even an unknown account gives no error
  // and no reason.
  auto result = with("no-such-account", "  ");
  ASSERT_THAT(result, IsOk());
  EXPECT_TRUE(result->attachment_supported);
  EXPECT_THAT(result->block_reasons, IsEmpty());
}

TEST_F(TemplatePreviewAttachment, MissingRowsAreNotFound) {
  // An archived attachment, the account seeded through the extra seed arguments, an account
  // without a capability row and an unknown account all end in not found; a 101-character account
  // id fails validation before any lookup.
  EXPECT_THAT(with("acc-images", "old"), IsErrorKind(ErrorKind::kNotFound));
  EXPECT_THAT(with("acc-archived", "photo"), IsErrorKind(ErrorKind::kNotFound));
  EXPECT_THAT(with("acc-bare", "photo"), IsErrorKind(ErrorKind::kNotFound));
  EXPECT_THAT(with("no-such-account", "photo"), IsErrorKind(ErrorKind::kNotFound));
  EXPECT_THAT(with(std::string(101, 'a'), "photo"), IsError(ErrorKind::kValidation, "invalid template identifier"));
}

TEST_F(TemplatePreview, ArchivedTrashedOrUnknownContactsAreNotFound) {
  // Adds contacts seeded as archived and trashed next to the active 'aisha'.
  exec(seed_contact_sql("archived", "5") + seed_contact_sql("trashed", "NULL", "5"));
  for (const char* id : {"archived", "trashed", "nobody"}) {
    SCOPED_TRACE(id);
    EXPECT_THAT(preview({"Hi", "keep", id, std::nullopt, std::nullopt}), IsErrorKind(ErrorKind::kNotFound));
  }
  // A 101-character contact id is over the identifier limit and fails validation instead of not
  // found.
  EXPECT_THAT(preview({"Hi", "keep", std::string(101, 'c'), std::nullopt, std::nullopt}),
              IsError(ErrorKind::kValidation, "invalid template identifier"));
}

TEST_F(TemplatePreview, RefusesBadBehaviorAndOverlongBodyBeforeAnyRead) {
  // The behavior must match exactly: no trimming, no capitals, and not empty.
  for (const char* behavior : {"Keep", " keep", ""}) {
    SCOPED_TRACE(behavior);
    EXPECT_THAT(preview({"Hi", behavior, "nobody", std::nullopt, std::nullopt}),
                IsError(ErrorKind::kValidation, "invalid missing-value behavior"));
  }
  // Each of these refusals names the unknown contact "nobody", so getting a validation error
  // rather than not found shows the input is checked before any read.
  EXPECT_THAT(preview({std::string(10001, 'b'), "keep", "nobody", std::nullopt, std::nullopt}),
              IsError(ErrorKind::kValidation, "template body is too long"));
  // A space inside the braces breaks the placeholder syntax and is refused outright rather than
  // reported as an unknown variable.
  EXPECT_THAT(preview({"{{first name}}", "keep", "nobody", std::nullopt, std::nullopt}),
              IsError(ErrorKind::kValidation, "template variables must use {{field_name}} syntax"));
  std::string multibyte;
  // 10000 two-byte characters (20000 bytes) pass while 10001 single-byte ones fail, so the body
  // limit counts characters.
  for (int i = 0; i < 10000; ++i) multibyte += "\u00e9";
  EXPECT_THAT(preview({multibyte, "keep", std::nullopt, std::nullopt, std::nullopt}), IsOk());
}

}  // namespace
}  // namespace lumapost::templates
