// A reply template as the channel writes it: every member in order, its attachment as a record and
// its Meta configuration as the JSON it holds.
#include "commands/templates/templates_json.h"

#include <gtest/gtest.h>

namespace lumapost::templates {
namespace {

// Every optional member is set except metaTemplateId, so one test covers both a present value and
// a written null. The attachment is nested as an object in its own member order, and the Meta
// configuration is written as the JSON value it holds.
TEST(TemplatesJson, WritesEveryMemberInOrderWithTheAttachmentAndConfiguration) {
  const ReplyTemplateRecord r{.id = "t1", .kind = "reply", .name = "Hi", .shortcut = "/hi", .category = "greet",
                              .body = "Hello {{name}}", .variables = {"name"}, .missing_value_behavior = "block",
                              .attachment = ReusableAttachmentRecord{"a1", "p.png", "image/png", 42, "image", 7},
                              .is_active = false, .review_status = "approved", .language = "en",
                              .meta_template_config = json::Value::object({{"k", json::Value::array({1})}}),
                              .account_id = "acc", .meta_template_id = std::nullopt, .meta_status = "APPROVED",
                              .meta_synced_at = 9, .meta_source = "local", .created_at = 1, .updated_at = 2,
                              .archived_at = 3};
  // The whole text is compared, so member order, the nesting of the attachment and the raw
  // configuration {"k":[1]} are all fixed at once.
  EXPECT_EQ(to_json_text(r),
            R"({"id":"t1","kind":"reply","name":"Hi","shortcut":"/hi","category":"greet","body":"Hello {{name}}",)"
            R"("variables":["name"],"missingValueBehavior":"block","attachment":{"id":"a1","fileName":"p.png",)"
            R"("mimeType":"image/png","byteSize":42,"kind":"image","createdAt":7},"isActive":false,)"
            R"("reviewStatus":"approved","language":"en","metaTemplateConfig":{"k":[1]},"accountId":"acc",)"
            R"("metaTemplateId":null,"metaStatus":"APPROVED","metaSyncedAt":9,"metaSource":"local","createdAt":1,)"
            R"("updatedAt":2,"archivedAt":3})");
}

}  // namespace
}  // namespace lumapost::templates
