/*
 * Tests delete_reply_template, which removes a stored message template and, when the row carries a
 * remote template id, first asks the "meta_cloud" transport to delete it. The fixture seeds an
 * account and three templates, places a scripted RemoteDeletes transport in the app state, and
 * wraps the call in remove(). Each test then checks the transport's call log, whether the row
 * survived and how many deletion audit events were written. A parameterized table covers inputs
 * that are refused with validation errors before any row is read or any remote call is made.
 */
#include "application/templates/template_delete.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "domain/messaging/messaging_transport.h"
#include "support/expected_matchers.h"
#include "support/named_case.h"
#include "support/seed_rows.h"
#include "support/test_app.h"

namespace lumapost::templates {
namespace {

using ::lumapost::testing::CaseName;
using ::lumapost::testing::IsError;
using ::lumapost::testing::IsOk;
using ::lumapost::testing::NamedCase;
using ::lumapost::testing::seed_account_sql;
using ::lumapost::testing::TestAppFixture;

// Records remote deletes and answers them with `answer`.
class RemoteDeletes final : public MessagingTransport {
 public:
  // Matches the key the fixture registers this object under in the state's transport map.
  std::string transport_kind() const override { return "meta_cloud"; }
  bool is_available() const override { return true; }
  TransportCapabilities capabilities(std::string_view) const override { return {}; }
  // Every operation except delete_template fails through refused() with transport_unavailable, so
  // an unexpected call surfaces as an error instead of a silent success.
  Result<ConnectionOutcome> connect(std::string_view) override { return refused(); }
  Result<ConnectionOutcome> disconnect(std::string_view) override { return refused(); }
  Result<ConnectionOutcome> reconnect(std::string_view) override { return refused(); }
  CredentialStatus credential_status(std::string_view) override { return {true, "ready", std::nullopt}; }
  Result<OutboundSendReceipt> send_text(const OutboundTextMessage&) override { return refused(); }
  Status delete_template(std::string_view account, std::string_view remote_id, std::string_view name) override {
    // Each call is logged as one "account|remote_id|name" string, so a test can check all three
    // arguments with a single element comparison.
    calls.push_back(std::string(account) + "|" + std::string(remote_id) + "|" + std::string(name));
    return answer;
  }

  // Stays empty whenever the code under test decides not to go remote, which several tests assert.
  std::vector<std::string> calls;
  // Left default-constructed it is returned as success, which the first test relies on; tests
  // assign a failure to script a refused remote delete.
  Status answer;

 private:
  static std::unexpected<AppError> refused() { return fail(AppError::transport_unavailable("not scripted")); }
};

// 'local-only' has no meta_template_id, 'linked' has remote id 123456 and account-1, and 'orphan'
// has a remote id but a NULL account_id, giving one row for each delete path.
constexpr char kTemplates[] =
    "INSERT INTO message_templates (id, workspace_id, account_id, name, category, body, meta_template_id, "
    "created_at, updated_at) VALUES "
    "('local-only', 'local', 'account-1', 'local_only', 'c', 'b', NULL, 1, 1), "
    "('linked', 'local', 'account-1', 'order_update', 'c', 'b', '123456', 1, 1), "
    "('orphan', 'local', NULL, 'orphan', 'c', 'b', '654321', 1, 1)";

class TemplateDelete : public TestAppFixture {
 protected:
  TemplateDelete() {
    exec(seed_account_sql());
    exec(kTemplates);
    // The fixture keeps its own shared pointer, so tests can read remote_->calls after the code
    // under test has used the transport through the state.
    state_.transports["meta_cloud"] = remote_;
  }
  // Defaults to a confirmed action of kind "template", so most tests pass only an id; the refusal
  // table overrides all three.
  Status remove(std::string id, bool confirmed = true, std::string kind = "template") {
    return delete_reply_template(state_, ReplyTemplateActionInput{std::move(id), std::move(kind), confirmed}, *clock_);
  }
  std::int64_t templates_named(const std::string& id) {
    // Returns 0 once the row is gone and 1 while it survives.
    return count("SELECT count(*) FROM message_templates WHERE id = '" + id + "'");
  }
  std::int64_t deleted_audits() {
    return count("SELECT count(*) FROM audit_events WHERE event_type = 'message_template.deleted'");
  }

  std::shared_ptr<RemoteDeletes> remote_ = std::make_shared<RemoteDeletes>();
};

// The remote call must carry the row's account, remote id and name
// ("account-1|123456|order_update"); only after it succeeds is the row removed and one audit event
// written.
TEST_F(TemplateDelete, LinkedTemplateGoesAtMetaFirstThenLocally) {
  ASSERT_THAT(remove("linked"), IsOk());
  EXPECT_THAT(remote_->calls, ::testing::ElementsAre("account-1|123456|order_update"));
  EXPECT_EQ(templates_named("linked"), 0);
  EXPECT_EQ(deleted_audits(), 1);
}

TEST_F(TemplateDelete, RemoteFailureIsReturnedAndKeepsTheTemplate) {
  // The scripted failure must come back with its kind and detail unchanged, and the row and audit
  // table must stay as they were.
  remote_->answer = fail(AppError::transport_unavailable("META_TEMPLATE_DELETE_NOT_CONFIRMED"));
  EXPECT_THAT(remove("linked"), IsError(ErrorKind::kTransportUnavailable, "META_TEMPLATE_DELETE_NOT_CONFIRMED"));
  EXPECT_EQ(templates_named("linked"), 1);
  EXPECT_EQ(deleted_audits(), 0);
}

TEST_F(TemplateDelete, LinkedTemplateWithoutAccountIsAConflict) {
  // 'orphan' has a remote id but no account, so it is refused as a conflict before the transport
  // is called and the row remains.
  EXPECT_THAT(remove("orphan"), IsError(ErrorKind::kConflict, "the Meta template is not linked to an account"));
  EXPECT_TRUE(remote_->calls.empty());
  EXPECT_EQ(templates_named("orphan"), 1);
}

// A NULL meta_template_id means the row is deleted and audited without any transport call.
TEST_F(TemplateDelete, UnlinkedTemplateIsDeletedWithoutTheTransport) {
  ASSERT_THAT(remove("local-only"), IsOk());
  EXPECT_TRUE(remote_->calls.empty());
  EXPECT_EQ(templates_named("local-only"), 0);
  EXPECT_EQ(deleted_audits(), 1);
}

TEST_F(TemplateDelete, MissingTemplateIsNotFound) {
  EXPECT_THAT(remove("nobody"), IsError(ErrorKind::kNotFound, ""));
  // A leading space is not trimmed away: " linked" does not find "linked" and yields not found.
  EXPECT_THAT(remove(" linked"), IsError(ErrorKind::kNotFound, ""));
  EXPECT_TRUE(remote_->calls.empty());
}

// One refused input: the id, confirmation flag and kind passed to remove() and the expected
// validation detail.
struct RefusalCase : NamedCase<RefusalCase> {
  std::string id;
  bool confirmed;
  std::string kind;
  const char* detail;
};

class TemplateDeleteRefusal : public TemplateDelete, public ::testing::WithParamInterface<RefusalCase> {};

TEST_P(TemplateDeleteRefusal, RefusesBeforeReadingOrCallingMeta) {
  const RefusalCase& c = GetParam();
  EXPECT_THAT(remove(c.id, c.confirmed, c.kind), IsError(ErrorKind::kValidation, c.detail));
  EXPECT_TRUE(remote_->calls.empty());
  // The existing "linked" row surviving shows each refusal stopped before anything was deleted.
  EXPECT_EQ(templates_named("linked"), 1);
}

// Order of checks shown by the table: an empty id with no confirmation still reports the kind
// error first, so kind is checked before id, and id before confirmation; the unconfirmed case
// names an existing row yet is refused without a lookup.
INSTANTIATE_TEST_SUITE_P(
    Table, TemplateDeleteRefusal,
    ::testing::Values(
        RefusalCase{"KindBeforeEverything", "", false, "Template", "invalid template kind"},
        RefusalCase{"BlankId", "  ", true, "template", "invalid template identifier"},
        RefusalCase{"ControlCharacter", "link\x01" "ed", true, "template", "invalid template identifier"},
        RefusalCase{"C1ControlCharacter", "link\xC2\x85" "ed", true, "template", "invalid template identifier"},
        // 51 characters but 102 bytes: the limit counts bytes.
        RefusalCase{"OverHundredBytes", [] {
                      // Built in a lambda because the case needs a computed id inside the braced
                      // list of values.
                      std::string id;
                      for (int i = 0; i < 51; ++i) id += "\xC3\xA9";
                      return id;
                    }(),
                    true, "template", "invalid template identifier"},
        RefusalCase{"UnconfirmedBeforeLookup", "linked", false, "template",
                    "permanently deleting a template requires confirmation"}),
    CaseName());

}  // namespace
}  // namespace lumapost::templates
