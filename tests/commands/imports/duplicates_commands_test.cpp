// The duplicate list and the merge through the channel, over the real migrated database.
#include <gtest/gtest.h>

#include <string>

#include "commands/invoke.h"
#include "support/command_replies.h"
#include "support/seed_rows.h"
#include "support/test_app.h"

namespace lumapost {
namespace {

using testing::error_reply;
using Kind = InvokeReply::Kind;

class DuplicateCommands : public ::testing::Test {
 protected:
  // c1 and c2 share an email that differs only in case and surrounding spaces. c2 also gets the
  // VIP tag and a primary phone identifier.
  DuplicateCommands() {
    t_.exec(testing::seed_contact_sql("c1") + testing::seed_contact_sql("c2"));
    t_.exec("UPDATE contacts SET email=' A@x.com ', company='Acme' WHERE id='c1';"
            "UPDATE contacts SET email='a@x.com' WHERE id='c2';"
            "INSERT INTO tags (id,workspace_id,name,created_at) VALUES ('t1','local','VIP',1);"
            "INSERT INTO contact_tags (contact_id,tag_id,created_at) VALUES ('c2','t1',1);"
            "INSERT INTO contact_identifiers (id,contact_id,identifier_type,raw_value,normalized_value,is_primary,"
            "created_at) VALUES ('i2','c2','phone','0123','+60123',1,1);");
  }

  InvokeReply call(std::string_view name, std::string_view args) {
    return invoke_command(CommandEnv{t_.state.get(), nullptr, nullptr, true}, name, args);
  }

  testing::TestApp t_;
};

TEST_F(DuplicateCommands, ListsPairsAsAPageWithCandidateSummaries) {
  const InvokeReply reply = call("list_contact_duplicates", R"({"query":{"page":1,"pageSize":25}})");
  ASSERT_EQ(reply.kind, Kind::kResult) << reply.json;
  // One pair. identityDisplay shows the trimmed, lower-case email, while each candidate keeps its
  // raw email. c2's phone shows the raw value "0123".
  EXPECT_EQ(reply.json,
            R"({"data":[{"identityType":"email","identityDisplay":"a@x.com",)"
            R"("first":{"id":"c1","displayName":"Contact c1","phone":null,"email":" A@x.com ","company":"Acme","tags":[]},)"
            R"("second":{"id":"c2","displayName":"Contact c2","phone":"0123","email":"a@x.com","company":null,"tags":["VIP"]}}],)"
            R"("total":1,"page":1,"pageSize":25})");
  // Page 2 is empty, but total still reports the one pair.
  EXPECT_EQ(call("list_contact_duplicates", R"({"query":{"page":2,"pageSize":25}})").json,
            R"({"data":[],"total":1,"page":2,"pageSize":25})");
  // Page 0 and pageSize 51 are both refused with the same validation message.
  for (const char* query : {R"({"query":{"page":0,"pageSize":25}})", R"({"query":{"page":1,"pageSize":51}})"}) {
    EXPECT_EQ(call("list_contact_duplicates", query).json,
              error_reply("VALIDATION_ERROR", "errors.validation", "invalid duplicate page"))
        << query;
  }
}

TEST_F(DuplicateCommands, MergesOnceAndAnswersTheMovedCount) {
  const std::string input = R"({"input":{"targetContactId":"c1","sourceContactId":"c2","confirmed":true}})";
  const InvokeReply merged = call("merge_contacts", input);
  ASSERT_EQ(merged.kind, Kind::kResult) << merged.json;
  // Answers both ids and the number of records moved, here 1.
  EXPECT_EQ(merged.json, R"({"targetContactId":"c1","sourceContactId":"c2","movedRecords":1})");
  // After the merge the pair no longer appears.
  EXPECT_EQ(call("list_contact_duplicates", R"({"query":{"page":1,"pageSize":25}})").json,
            R"({"data":[],"total":0,"page":1,"pageSize":25})");
  // Repeating the merge conflicts, because c2 is no longer active and unmerged.
  EXPECT_EQ(call("merge_contacts", input).json,
            error_reply("CONFLICT", "errors.conflict", "both contacts must be active and unmerged"));
  // A field selection outside the accepted names is refused, even with valid ids.
  EXPECT_EQ(call("merge_contacts", R"({"input":{"targetContactId":"c1","sourceContactId":"c2",)"
                                   R"("useSourceFields":["email; DROP TABLE x"],"confirmed":true}})")
                .json,
            error_reply("VALIDATION_ERROR", "errors.validation", "invalid merge field selection"));
  // The array form lists target, source, field selection and confirmation. The same id given twice
  // is refused before any merge.
  EXPECT_EQ(call("merge_contacts", R"({"input":["c1","c1",[],true]})").json,
            error_reply("VALIDATION_ERROR", "errors.validation", "merge source and target must be different"));
}

}  // namespace
}  // namespace lumapost
