/*
 * Pins how strictly read_graph_body reads each Graph record type; any refusal yields an empty
 * result. The body must be exactly one JSON value, and only trailing whitespace may follow it.
 * Each named field must have its exact JSON type and appear only once, while keys the record does
 * not name are ignored. A record may also arrive as an array of its field values in field order.
 */
#include "infrastructure/meta_cloud/graph_records.h"

#include <gtest/gtest.h>

namespace lumapost::meta {
namespace {

TEST(GraphRecords, ReadsErrorEnvelopes) {
  auto plain = read_graph_body<MetaErrorEnvelope>(R"({"error":{"code":190}})");
  ASSERT_TRUE(plain);
  EXPECT_EQ(plain->error.code, 190);
  // Optional fields that are absent stay empty rather than defaulting.
  EXPECT_FALSE(plain->error.error_subcode || plain->error.error_data || plain->error.fbtrace_id);

  auto extra = read_graph_body<MetaErrorEnvelope>(R"({"error":{"message":"m","x":[1,{"y":2}],"code":5},"z":null})");
  ASSERT_TRUE(extra);
  EXPECT_EQ(extra->error.code, 5);

  // An empty error_data object gives data with no details; a null error_data leaves error_data
  // itself empty.
  auto no_details = read_graph_body<MetaErrorEnvelope>(R"({"error":{"error_data":{}}})");
  ASSERT_TRUE(no_details && no_details->error.error_data);
  EXPECT_FALSE(no_details->error.error_data->details);
  auto null_data = read_graph_body<MetaErrorEnvelope>(R"({"error":{"error_data":null}})");
  ASSERT_TRUE(null_data);
  EXPECT_FALSE(null_data->error.error_data);
}

TEST(GraphRecords, RefusesBrokenBodies) {
  // Refused in turn: empty text, a missing, null or string error, a string or fractional code, a
  // code one past the signed 64-bit maximum, a string error_data, trailing JSON or text, and a
  // repeated error key.
  for (const char* body : {"", "{}", R"({"error":null})", R"({"error":"x"})", R"({"error":{"code":"190"}})",
                           R"({"error":{"code":190.0}})", R"({"error":{"code":9223372036854775808}})",
                           R"({"error":{"error_data":"x"}})", R"({"error":{}} {})", R"({"error":{}}x)",
                           R"({"error":{},"error":{}})"}) {
    EXPECT_FALSE(read_graph_body<MetaErrorEnvelope>(body)) << body;
  }
  // The lowest signed 64-bit value still fits, and trailing spaces, CR, LF and tab are allowed.
  EXPECT_TRUE(read_graph_body<MetaErrorEnvelope>("{\"error\":{\"code\":-9223372036854775808}} \r\n\t"));
}

TEST(GraphRecords, ReadsSuccessRecords) {
  auto page = read_graph_body<PhoneNumberPage>(R"({"data":[{"id":"1","verified_name":null,"quality_rating":"GREEN"}]})");
  ASSERT_TRUE(page);
  ASSERT_EQ(page->data.size(), 1u);
  EXPECT_FALSE(page->data[0].verified_name);
  // One bad element refuses the whole page: the second element has no id, so id is required while
  // the other fields may be absent or null.
  EXPECT_FALSE(read_graph_body<PhoneNumberPage>(R"({"data":[{"id":"1"},{"display_phone_number":"x"}]})"));

  auto empty = read_graph_body<SendTextResponse>(R"({"messages":[]})");
  ASSERT_TRUE(empty);
  EXPECT_TRUE(empty->messages.empty());
  EXPECT_FALSE(read_graph_body<SendTextResponse>(R"({"messages":null})"));

  // success must be a JSON boolean. A false value is read, not refused, so callers must check the
  // flag itself.
  EXPECT_FALSE(read_graph_body<SuccessResponse>(R"({"success":"true"})"));
  auto no = read_graph_body<SuccessResponse>(R"({"success":false})");
  ASSERT_TRUE(no);
  EXPECT_FALSE(no->success);

  EXPECT_FALSE(read_graph_body<IdResponse>(R"({"id":"1","id":"2"})"));
  EXPECT_FALSE(read_graph_body<CreateTemplateResponse>(R"({"id":"1","id":"2","status":"s","category":"c"})"));
  // An unnamed key may repeat; the record ignores it.
  EXPECT_TRUE(read_graph_body<IdResponse>(R"({"id":"1","x":1,"x":2})"));
  // id must be a JSON string; a number is refused.
  EXPECT_FALSE(read_graph_body<IdResponse>(R"({"id":1})"));
}

TEST(GraphRecords, AcceptsTheArrayFormInFieldOrder) {
  // Array values map to fields in order (id, status, category), and an array with too few values
  // is refused.
  auto record = read_graph_body<CreateTemplateResponse>(R"(["123","PENDING","MARKETING"])");
  ASSERT_TRUE(record);
  EXPECT_EQ(record->status, "PENDING");
  EXPECT_FALSE(read_graph_body<CreateTemplateResponse>(R"(["123","PENDING"])"));
  // The envelope's single field is the error record, which is itself an array here: code first,
  // null for the empty optional fields, and the trace last.
  auto error = read_graph_body<MetaErrorEnvelope>(R"([[190,null,null,"t"]])");
  ASSERT_TRUE(error);
  EXPECT_EQ(error->error.code, 190);
}

// components is kept as a raw JSON value. A repeated key inside it keeps the last value and dumps
// with sorted keys, and an absent components reads as null.
TEST(GraphRecords, ReadsTemplatePagesWithAnyComponents) {
  auto page = read_graph_body<MetaTemplatePage>(
      R"({"data":[{"id":"12345","name":"n","status":"APPROVED","category":"UTILITY","language":"en",)"
      R"("components":[{"type":"BODY","text":"a","text":"b"}]}],"paging":{"cursors":{"after":"c1"}}})");
  ASSERT_TRUE(page);
  EXPECT_EQ(page->data[0].components.dump(), R"([{"text":"b","type":"BODY"}])");
  EXPECT_EQ(page->paging->cursors->after, "c1");
  auto without = read_graph_body<MetaTemplatePage>(
      R"({"data":[{"id":"12345","name":"n","status":"APPROVED","category":"UTILITY","language":"en"}]})");
  ASSERT_TRUE(without);
  EXPECT_TRUE(without->data[0].components.is_null());
}

}  // namespace
}  // namespace lumapost::meta
