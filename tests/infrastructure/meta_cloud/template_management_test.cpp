/*
 * Tests the Meta transport's template listing, deletion, creation, editing and media sample upload
 * against a fake server that logs every request. The `MetaTemplates` fixture serves template lists
 * one page at a time, so the page, total and cursor caps can be reached by exact request counts.
 * `MetaSubmission` builds one submission whose config uses every header, footer and button branch.
 * Creation payloads are compared byte for byte with golden files, and a parameter table checks
 * that each invalid submission is refused before any request reaches the server. A last test
 * covers the helpers that derive sample values for parameters and URLs.
 */
#include <gtest/gtest.h>

#include "infrastructure/meta_cloud/template_submission_payload.h"
#include "meta_fixture.h"
#include "support/named_case.h"

namespace lumapost::testing {
namespace {

using nlohmann::json;

// Adds the templates list path and a paging fake on top of the shared transport fixture.
class MetaTemplates : public MetaTransportTest {
 protected:
  // The same path is used for listing, for DELETE and for creating templates, so the tests below
  // register replies on it for all three.
  std::string list_path() const { return path(std::string(kWaba) + "/message_templates"); }

  // `pages` pages of `per_page` templates; every page but the last carries a cursor.
  void serve_pages(int pages, int per_page, bool last_has_cursor = false) {
    // The handler reads the page number from an `after=p<N>` query part and treats a request
    // without it as page 0; the offset 7 skips the seven characters of `after=p`, so a target
    // ending in `&after=p1` is page 1.
    server_.reply_with(list_path(), [=](const LoggedRequest& r) {
      int page = 0;
      auto at = r.target.find("after=p");
      if (at != std::string::npos) page = std::stoi(r.target.substr(at + 7));
      json data = json::array();
      for (int i = 0; i < per_page; ++i) {
        // IDs start at 100000 and grow by `page * per_page + i`, so each one is unique and has six
        // digits, enough for the 5 to 32 digit ID check; with 100 per page, page 1 item 0 gets
        // 100100. Names repeat on every page (`t_0`, `t_1`, …) and are still all returned.
        data.push_back({{"id", std::to_string(100000 + page * per_page + i)}, {"name", "t_" + std::to_string(i)},
                        {"status", "APPROVED"}, {"category", "UTILITY"}, {"language", "en"}});
      }
      json body{{"data", data}};
      // With `pages = 100`, page 99 gets no cursor unless `last_has_cursor` is set, which is what
      // makes the listing either end or run into the page cap.
      if (page + 1 < pages || last_has_cursor) body["paging"] = {{"cursors", {{"after", "p" + std::to_string(page + 1)}}}};
      return FakeGraphServer::json(body.dump());
    });
  }
};

// Exactly 100 pages of 100 templates, 10,000 in all, is accepted. The first request carries only
// `limit=100`, and each later one adds the cursor from the page before.
TEST_F(MetaTemplates, ListsAcrossTheAllowedPages) {
  serve_pages(100, 100);
  auto listed = transport_->list_templates(kAccount);
  ASSERT_THAT(listed, IsOk());
  EXPECT_EQ(listed->size(), 10'000u);
  auto requests = server_.requests();
  ASSERT_EQ(requests.size(), 100u);
  EXPECT_EQ(requests[0].target, list_path() + "?limit=100");
  EXPECT_EQ(requests[1].target, list_path() + "?limit=100&after=p1");
}

// The 100th page still carries a cursor, so the transport fails instead of asking for page 101;
// the count shows it stopped after exactly 100 requests.
TEST_F(MetaTemplates, StopsAtTheLimitsAfterTheExactNumberOfRequests) {
  serve_pages(100, 100, true);
  EXPECT_THAT(transport_->list_templates(kAccount),
              IsError(ErrorKind::kTransportUnavailable, "META_TEMPLATE_PAGE_LIMIT_EXCEEDED"));
  EXPECT_EQ(server_.request_count(), 100u);
}

// 90 pages of 110 hold 9,900 templates, which is still allowed, and the 91st page brings the total
// to 10,010. So the total cap fails on the 91st response, not earlier.
TEST_F(MetaTemplates, RefusesMoreThanTenThousandTemplates) {
  serve_pages(91, 110);
  EXPECT_THAT(transport_->list_templates(kAccount), IsError(ErrorKind::kTransportUnavailable, "META_TEMPLATE_LIMIT_EXCEEDED"));
  EXPECT_EQ(server_.request_count(), 91u);
}

// An empty `after` cursor ends the listing. Here the record keeps the name with its spaces, drops
// the unknown `extra` field, and dumps its keys in sorted order, as `nlohmann::json` objects do.
TEST_F(MetaTemplates, KeepsRecordsAsReceivedAndChecksEach) {
  server_.reply(list_path(), FakeGraphServer::json(
                                 R"({"data":[{"id":"12345","name":" promo_1 ","status":"APPROVED","category":"MARKETING",)"
                                 R"("language":"en_US","components":[{"type":"BODY"}],"extra":1}],"paging":{"cursors":{"after":""}}})"));
  auto listed = transport_->list_templates(kAccount);
  ASSERT_THAT(listed, IsOk());
  ASSERT_EQ(listed->size(), 1u);
  EXPECT_EQ((*listed)[0].name, " promo_1 ");
  EXPECT_EQ((*listed)[0].record.dump(),
            R"({"category":"MARKETING","components":[{"type":"BODY"}],"id":"12345","language":"en_US","name":" promo_1 ","status":"APPROVED"})");
  struct Bad {
    const char* record;
    const char* detail;
  };
  // `status` and `category` hold the placeholders "s" and "c", and each case breaks one field: a
  // four-digit ID, an upper-case letter in the name, or a lower-case region in the language. Each
  // one must fail with the detail for that field.
  for (const Bad& bad : {Bad{R"("id":"1234","name":"a","language":"en")", "the Meta template ID must contain 5 to 32 digits"},
                         Bad{R"("id":"12345","name":"Promo","language":"en")",
                             "the Meta template name must use lowercase letters, numbers, and underscores"},
                         Bad{R"("id":"12345","name":"a","language":"en_us")", "the Meta template language code is invalid"}}) {
    server_.reply(list_path(), FakeGraphServer::json(std::string(R"({"data":[{"status":"s","category":"c",)") + bad.record + "}]}"));
    EXPECT_THAT(transport_->list_templates(kAccount), IsError(ErrorKind::kValidation, bad.detail)) << bad.record;
  }
  // A 2,049-character cursor is refused as a transport failure, even though its page has no data.
  std::string long_cursor(2049, 'c');
  server_.reply(list_path(), FakeGraphServer::json(R"({"data":[],"paging":{"cursors":{"after":")" + long_cursor + R"("}}})"));
  EXPECT_THAT(transport_->list_templates(kAccount), IsError(ErrorKind::kTransportUnavailable, "META_TEMPLATE_CURSOR_INVALID"));
}

// A delete sends DELETE to the list path with `hsm_id` and `name` in the query. A malformed ID is
// refused before any request, so the count stays at 1. A `success:false` body and a Graph error
// are both reported as transport failures, and the error text carries code, subcode and the trace
// from the fake's error body.
TEST_F(MetaTemplates, DeletesByIdAndName) {
  server_.reply(list_path(), FakeGraphServer::json(R"({"success":true})"));
  EXPECT_THAT(transport_->delete_template(kAccount, "12345", "old_promo"), IsOk());
  auto requests = server_.requests();
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].method, "DELETE");
  EXPECT_EQ(requests[0].target, list_path() + "?hsm_id=12345&name=old_promo");
  EXPECT_THAT(transport_->delete_template(kAccount, "1234", "old_promo"),
              IsError(ErrorKind::kValidation, "the Meta template ID must contain 5 to 32 digits"));
  EXPECT_EQ(server_.request_count(), 1u);
  server_.reply(list_path(), FakeGraphServer::json(R"({"success":false})"));
  EXPECT_THAT(transport_->delete_template(kAccount, "12345", "old_promo"),
              IsError(ErrorKind::kTransportUnavailable, "META_TEMPLATE_DELETE_NOT_CONFIRMED"));
  server_.reply(list_path(), FakeGraphServer::graph_error(404, 100, 2388094));
  EXPECT_THAT(transport_->delete_template(kAccount, "12345", "old_promo"),
              IsError(ErrorKind::kTransportUnavailable, "META_REQUEST_REJECTED | code=100 | subcode=2388094 | trace=AbCdEf"));
}

// `submission()` reaches every config branch: a lower-case, padded category; named body parameters
// where one mapping has an empty value; a padded text header; a padded footer; and one button of
// each supported type.
class MetaSubmission : public MetaTemplates {
 protected:
  static TemplateSubmission submission() {
    TemplateSubmission s;
    s.account_id = kAccount;
    s.name = "order_ready";
    // The category is trimmed and upper-cased on the way out, so this becomes "MARKETING" in the
    // payload and in the returned receipt.
    s.category = " marketing ";
    s.language = "en_US";
    s.body = "Hi {{first_name}}, order {{order_id}} is ready";
    s.config = json::parse(R"({"parameterFormat":"named",
      "bodyParameters":[{"key":"first_name","value":"{{custom.first_name}}"},{"key":"order_id","value":""}],
      "header":{"type":"text","text":" Ready ","parameter":{"key":"x","value":"Literal"}},
      "footer":" Thanks ",
      "buttons":[{"type":"url","text":" Track ","url":"https://shop.example/t/{{1}}","urlType":"dynamic","value":"{{code}}"},
                 {"type":"copy_code","value":"SAVE10"},
                 {"type":"flow","text":"Book","flowId":" 77 ","flowAction":"data_exchange","navigateScreen":" "},
                 {"type":"phone_number","text":"Call","value":" +60123 "},
                 {"type":"quick_reply","text":"Stop"},{"type":"voice_call","text":"Talk"}]})");
    return s;
  }
  // Gives a copy of the most recent logged request, so it is only meaningful after at least one
  // request.
  LoggedRequest last() { return server_.requests().back(); }
};

// Creation POSTs to the list path. The reply's `id`, `status` and `category` fill the
// `SubmittedTemplate`, and the request body must match the golden file byte for byte.
TEST_F(MetaSubmission, CreatesWithTheGoldenPayload) {
  server_.reply(list_path(), FakeGraphServer::json(R"({"id":"556677","status":"PENDING","category":"MARKETING"})"));
  EXPECT_THAT(transport_->submit_template(submission()),
              IsOkAndHolds(SubmittedTemplate{"556677", "PENDING", "MARKETING"}));
  EXPECT_EQ(last().method, "POST");
  EXPECT_EQ(last().target, list_path());
  EXPECT_EQ(last().body, golden("template_creation.json"));
}

// Setting `meta_template_id` turns the submission into an edit posted to that template's own path.
// The edit succeeds with an image header and no app ID or media sample, and the receipt is built
// from the ID, "PENDING" and the category that was sent.
TEST_F(MetaSubmission, EditsSendingOnlyCategoryAndComponents) {
  server_.reply("/v24.0/556677", FakeGraphServer::json(R"({"success":true})"));
  auto s = submission();
  s.meta_template_id = "556677";
  s.config["parameterFormat"] = "numbered";
  s.config["header"] = json::parse(R"({"type":"image"})");
  s.config["buttons"] = json::array();
  // The category comes back as it was sent: trimmed, in upper case.
  EXPECT_THAT(transport_->submit_template(s), IsOkAndHolds(SubmittedTemplate{"556677", "PENDING", "MARKETING"}));
  EXPECT_EQ(last().body, golden("template_edit.json"));
  // An edit reply with `success:false` is a transport failure, not a validation error.
  server_.reply("/v24.0/556677", FakeGraphServer::json(R"({"success":false})"));
  EXPECT_THAT(transport_->submit_template(s), IsError(ErrorKind::kTransportUnavailable, "META_TEMPLATE_EDIT_NOT_CONFIRMED"));
}

// A media header on a new template takes three requests: start an upload session under the app ID,
// send the bytes to the session, then create the template with the returned handle.
TEST_F(MetaSubmission, UploadsTheMediaSampleResumably) {
  server_.reply("/v24.0/424242/uploads", FakeGraphServer::json(R"({"id":"upload:MTphdHRh?sig=ARZ"})"));
  // The session ID holds a `?` query part, so the fake matches the bare path while the full ID is
  // sent as the target, as the checks at `requests[1]` show.
  server_.reply("/v24.0/upload:MTphdHRh", FakeGraphServer::json(R"({"h":" 4::aW1hZ2U= "})"));
  server_.reply(list_path(), FakeGraphServer::json(R"({"id":"556677","status":"PENDING","category":"MARKETING"})"));
  auto s = submission();
  s.config["header"] = json::parse(R"({"type":"image"})");
  s.meta_app_id = "424242";
  s.media_sample = attachment("image", "image/png", "sample.png", 2048);
  EXPECT_THAT(transport_->submit_template(s), IsOk());
  auto requests = server_.requests();
  ASSERT_EQ(requests.size(), 3u);
  // The MIME type is percent-encoded in the query (`/` becomes `%2F`), and the session start
  // carries no body.
  EXPECT_EQ(requests[0].target, "/v24.0/424242/uploads?file_length=2048&file_type=image%2Fpng");
  EXPECT_EQ(requests[0].body_size, 0u);
  EXPECT_EQ(requests[1].target, "/v24.0/upload:MTphdHRh?sig=ARZ");
  EXPECT_EQ(requests[1].header("file_offset"), "0");
  EXPECT_EQ(requests[1].header("content-type"), "image/png");
  // The upload starts at offset 0 and sends the whole sample at once; the attachment helper's
  // content is 2,048 zero bytes.
  EXPECT_EQ(requests[1].body, std::string(2048, '\0'));
  // The handle is placed in `header_handle` with its spaces kept, next to the `IMAGE` format taken
  // from the header type.
  EXPECT_NE(requests[2].body.find(R"("example":{"header_handle":[" 4::aW1hZ2U= "]},"format":"IMAGE")"), std::string::npos);

  struct Answer {
    const char* session;
    const char* handle;
    const char* detail;
  };
  // A session ID without the `upload:` prefix, or with a newline in it, is refused before the
  // upload step. A bare `upload:` passes that check, so its blank handle is what fails.
  for (const Answer& a : {Answer{R"({"id":"sess:1"})", "", "META_UPLOAD_SESSION_INVALID"},
                          Answer{R"({"id":"upload:a\nb"})", "", "META_UPLOAD_SESSION_INVALID"},
                          Answer{R"({"id":"upload:"})", R"({"h":"  "})", "META_UPLOAD_HANDLE_INVALID"}}) {
    server_.reply("/v24.0/424242/uploads", FakeGraphServer::json(a.session));
    server_.reply("/v24.0/upload:", FakeGraphServer::json(a.handle));
    EXPECT_THAT(transport_->submit_template(s), IsError(ErrorKind::kTransportUnavailable, a.detail)) << a.session;
  }
}

// One table row: a name, a change applied to the standard submission, and the validation detail
// expected.
struct SubmissionCase : NamedCase<SubmissionCase> {
  std::function<void(TemplateSubmission&)> change;
  const char* detail;
};

class MetaSubmissionChecks : public MetaSubmission, public ::testing::WithParamInterface<SubmissionCase> {};

// Every case must be refused as a validation error with zero logged requests, which shows
// validation runs before any upload session is opened.
TEST_P(MetaSubmissionChecks, RefusesBeforeAnyRequest) {
  auto s = submission();
  GetParam().change(s);
  EXPECT_THAT(transport_->submit_template(s), IsError(ErrorKind::kValidation, GetParam().detail));
  EXPECT_EQ(server_.request_count(), 0u);
}

// Button indices refer to the standard list: 0 url, 1 copy_code, 2 flow, 3 phone_number, 4
// quick_reply, 5 voice_call. "Image" fails because header types are case-sensitive, and a body of
// only spaces counts as empty.
INSTANTIATE_TEST_SUITE_P(
    Table, MetaSubmissionChecks,
    ::testing::Values(
        SubmissionCase{"Category", [](auto& s) { s.category = "promo"; },
                       "Meta template category must be Marketing, Utility, or Authentication"},
        SubmissionCase{"BodyBlank", [](auto& s) { s.body = "   "; }, "Meta template body must contain 1 to 4096 characters"},
        SubmissionCase{"Body4097", [](auto& s) { s.body = std::string(4097, 'b'); },
                       "Meta template body must contain 1 to 4096 characters"},
        SubmissionCase{"Format", [](auto& s) { s.config["parameterFormat"] = "positional"; },
                       "Meta template variable type is invalid"},
        SubmissionCase{"Mappings", [](auto& s) { s.config.erase("bodyParameters"); },
                       "Meta template variable mappings are invalid"},
        SubmissionCase{"HeaderMissing", [](auto& s) { s.config.erase("header"); }, "Meta template header is invalid"},
        SubmissionCase{"HeaderCapital", [](auto& s) { s.config["header"]["type"] = "Image"; },
                       "Meta template header type is unsupported"},
        SubmissionCase{"HeaderText61", [](auto& s) { s.config["header"]["text"] = std::string(61, 'h'); },
                       "Meta template text headers must contain 1 to 60 characters"},
        SubmissionCase{"Footer61", [](auto& s) { s.config["footer"] = std::string(61, 'f'); },
                       "Meta template footers are limited to 60 characters"},
        SubmissionCase{"ButtonsMissing", [](auto& s) { s.config.erase("buttons"); }, "Meta template buttons are invalid"},
        SubmissionCase{"ButtonText", [](auto& s) { s.config["buttons"][4]["text"] = " "; },
                       "Meta template button text is required"},
        SubmissionCase{"ButtonType", [](auto& s) { s.config["buttons"][4]["type"] = "call"; },
                       "Meta template button type is unsupported"},
        SubmissionCase{"StaticBareWord", [](auto& s) { s.config["buttons"][0] = json::parse(R"({"type":"url","text":"a","url":"shop"})"); },
                       "Meta template website buttons require a valid URL"},
        SubmissionCase{"DynamicWithoutPlaceholder", [](auto& s) { s.config["buttons"][0]["url"] = "https://shop.example/t"; },
                       "dynamic Meta template URLs must end with {{1}}"},
        SubmissionCase{"FlowWithoutId", [](auto& s) { s.config["buttons"][2]["flowId"] = "  "; },
                       "Meta Flow buttons require a Flow ID"},
        SubmissionCase{"Name", [](auto& s) { s.name = "Order"; },
                       "the Meta template name must use lowercase letters, numbers, and underscores"},
        SubmissionCase{"Language", [](auto& s) { s.language = "english"; }, "the Meta template language code is invalid"},
        SubmissionCase{"MediaWithoutApp", [](auto& s) { s.config["header"] = json::parse(R"({"type":"video"})"); },
                       "a Meta App ID is required to upload an image, video, or document template sample"},
        SubmissionCase{"MediaWithoutSample",
                       [](auto& s) {
                         // A document header with an app ID but no `media_sample` leaves only the
                         // missing sample to fail.
                         s.config["header"] = json::parse(R"({"type":"document"})");
                         s.meta_app_id = "424242";
                       },
                       "a media sample is required for this Meta template header"},
        SubmissionCase{"SampleAppId",
                       [](auto& s) {
                         s.config["header"] = json::parse(R"({"type":"document"})");
                         s.meta_app_id = "4242";
                         // An empty attachment is enough to pass the sample-presence check, so the
                         // four-digit app ID is what fails.
                         s.media_sample = MessagingAttachment{};
                       },
                       "the Meta app ID must contain 5 to 32 digits"}),
    CaseName());

// Braces are stripped, every leading `custom.` is dropped (even when repeated), and underscores
// become spaces. An empty placeholder gives "Sample value", a blank value falls back to the key
// ("order_id" gives "order id"), and 250 characters are cut to 200. Each `{{1}}` in a URL becomes
// "sample".
TEST(ParameterExampleValue, DerivesSamples) {
  EXPECT_EQ(meta::parameter_example_value("{{first_name}}", "k"), "first name");
  EXPECT_EQ(meta::parameter_example_value("{{custom.vip_level}}", "k"), "vip level");
  EXPECT_EQ(meta::parameter_example_value("{{custom.custom.a}}", "k"), "a");
  EXPECT_EQ(meta::parameter_example_value("{{}}", "k"), "Sample value");
  EXPECT_EQ(meta::parameter_example_value("  ", "order_id"), "order id");
  EXPECT_EQ(meta::parameter_example_value(std::string(250, 'x'), "k"), std::string(200, 'x'));
  EXPECT_EQ(meta::url_with_sample_placeholder("https://a/{{1}}/{{1}}"), "https://a/sample/sample");
}

}  // namespace
}  // namespace lumapost::testing
