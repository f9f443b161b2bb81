/*
 * Checks how Graph API error replies become application errors, and pins the helper checks beside
 * that mapping. Each table row feeds an HTTP status and a raw body to map_meta_graph_error. The
 * body goes through read_graph_body first, so the error record reaches the mapping only when it
 * parses. The rows settle which of status and error code wins when the two disagree. The plain
 * tests then cover clean_meta_diagnostic_text, validate_graph_api_version and
 * map_meta_transport_failure.
 */
#include "infrastructure/meta_cloud/graph_errors.h"

#include <gtest/gtest.h>

#include "support/expected_matchers.h"
#include "support/named_case.h"

namespace lumapost::meta {
namespace {

using ::lumapost::testing::CaseName;
using ::lumapost::testing::NamedCase;

using ::lumapost::testing::IsError;
using ::lumapost::testing::IsOk;

// One row: the case name NamedCase uses for the test name, then the HTTP status, the raw reply
// body and the exact kind and detail expected back.
struct MappingCase : NamedCase<MappingCase> {
  int status;
  std::string body;
  ErrorKind kind;
  std::string detail;
};

class GraphErrorMapping : public ::testing::TestWithParam<MappingCase> {};

TEST_P(GraphErrorMapping, MapsStatusAndBody) {
  const auto& c = GetParam();
  std::optional<MetaApiError> error;
  // A body that does not parse leaves error empty, so only the status decides; the rows ending in
  // Unreadable depend on this.
  if (auto envelope = read_graph_body<MetaErrorEnvelope>(c.body)) error = envelope->error;
  AppError mapped = map_meta_graph_error(c.status, error);
  EXPECT_EQ(mapped.kind(), c.kind);
  EXPECT_EQ(mapped.detail(), c.detail);
}

// The authentication text wins for status 401 or 403, and for code 190 even under a 500 or a 301
// status.
constexpr const char* kAuth = "Meta rejected the token or its WhatsApp permissions";
// The rate text wins for status 429 or codes 4, 80007, 130429 and 131048, even under a 503. Status
// 500 beats code 131047, and status 403 beats code 131026.
constexpr const char* kRate = "Meta rate-limited the request";

// Any other reply, redirects included, becomes META_REQUEST_REJECTED or one of the three named
// codes, and readable fields are appended as " | key=value" parts. Error message text is never
// copied. In FullRejection the newline is dropped and "|" becomes ";". In LongDetailsCut 300
// detail characters are cut to 240 and 100 trace characters to 80. Blank details are left out.
// Unreadable bodies fall back to the status: 400 gives the bare rejection and 401 gives the
// authentication text.
INSTANTIATE_TEST_SUITE_P(
    Table, GraphErrorMapping,
    ::testing::Values(
        MappingCase{"Code190On400", 400, R"({"error":{"code":190}})", ErrorKind::kAuthenticationRequired, kAuth},
        MappingCase{"Code190Beats500", 500, R"({"error":{"code":190}})", ErrorKind::kAuthenticationRequired, kAuth},
        MappingCase{"Code4On400", 400, R"({"error":{"code":4}})", ErrorKind::kRateLimited, kRate},
        MappingCase{"Code80007", 400, R"({"error":{"code":80007}})", ErrorKind::kRateLimited, kRate},
        MappingCase{"Code130429", 400, R"({"error":{"code":130429}})", ErrorKind::kRateLimited, kRate},
        MappingCase{"Code131048Beats503", 503, R"({"error":{"code":131048}})", ErrorKind::kRateLimited, kRate},
        MappingCase{"Status401", 401, "", ErrorKind::kAuthenticationRequired, kAuth},
        MappingCase{"Status403Empty", 403, "", ErrorKind::kAuthenticationRequired, kAuth},
        MappingCase{"Status429Html", 429, "<html>slow down</html>", ErrorKind::kRateLimited, kRate},
        MappingCase{"Status500", 500, "", ErrorKind::kNetwork, "Meta is temporarily unavailable"},
        MappingCase{"Status500Beats131047", 500, R"({"error":{"code":131047}})", ErrorKind::kNetwork,
                    "Meta is temporarily unavailable"},
        MappingCase{"Status403Beats131026", 403, R"({"error":{"code":131026}})", ErrorKind::kAuthenticationRequired, kAuth},
        MappingCase{"Code131026", 400, R"({"error":{"code":131026}})", ErrorKind::kTransportUnavailable,
                    "META_MESSAGE_UNDELIVERABLE"},
        MappingCase{"Code131030", 400, R"({"error":{"code":131030}})", ErrorKind::kTransportUnavailable,
                    "META_RECIPIENT_NOT_ALLOWED"},
        MappingCase{"Code131047", 400, R"({"error":{"code":131047}})", ErrorKind::kTransportUnavailable,
                    "META_SERVICE_WINDOW_CLOSED"},
        MappingCase{"Status404Html", 404, "<html>nope</html>", ErrorKind::kTransportUnavailable, "META_REQUEST_REJECTED"},
        MappingCase{"Redirect302", 302, "", ErrorKind::kTransportUnavailable, "META_REQUEST_REJECTED"},
        MappingCase{"Redirect301WithCode", 301, R"({"error":{"code":190}})", ErrorKind::kAuthenticationRequired, kAuth},
        MappingCase{"FullRejection", 400,
                    R"({"error":{"message":"secret text","code":100,"error_subcode":33,)"
                    R"("error_data":{"details":"bad\nparam | here"},"fbtrace_id":"Trace1"}})",
                    ErrorKind::kTransportUnavailable,
                    "META_REQUEST_REJECTED | code=100 | subcode=33 | details=badparam ; here | trace=Trace1"},
        MappingCase{"SubcodeOnly", 400, R"({"error":{"error_subcode":7}})", ErrorKind::kTransportUnavailable,
                    "META_REQUEST_REJECTED | subcode=7"},
        MappingCase{"BlankDetailsLeftOut", 400, R"({"error":{"code":100,"error_data":{"details":"   "}}})",
                    ErrorKind::kTransportUnavailable, "META_REQUEST_REJECTED | code=100"},
        MappingCase{"LongDetailsCut", 400,
                    R"({"error":{"code":1,"error_data":{"details":")" + std::string(300, 'd') + R"("},"fbtrace_id":")" +
                        std::string(100, 't') + R"("}})",
                    ErrorKind::kTransportUnavailable,
                    "META_REQUEST_REJECTED | code=1 | details=" + std::string(240, 'd') + " | trace=" + std::string(80, 't')},
        MappingCase{"FractionalCodeUnreadable", 400, R"({"error":{"code":190.0}})", ErrorKind::kTransportUnavailable,
                    "META_REQUEST_REJECTED"},
        MappingCase{"StringErrorDataUnreadable", 401, R"({"error":{"code":4,"error_data":"x"}})",
                    ErrorKind::kAuthenticationRequired, kAuth},
        MappingCase{"EmptyObjectUnreadable", 400, "{}", ErrorKind::kTransportUnavailable, "META_REQUEST_REJECTED"},
        MappingCase{"RepeatedCodeUnreadable", 400, R"({"error":{"code":4,"code":4}})", ErrorKind::kTransportUnavailable,
                    "META_REQUEST_REJECTED"}),
    CaseName());

// Order is: drop C0, DEL and C1 controls, turn "|" into ";", cut to the character limit, then trim
// spaces.
TEST(CleanMetaDiagnosticText, DropsControlsReplacesBarsCutsThenTrims) {
  // Tab and DEL vanish and the bar becomes a semicolon, so "a\tb\x7fc|d" comes out as "abc;d".
  EXPECT_EQ(clean_meta_diagnostic_text("a\tb\x7f" "c|d", 240), "abc;d");
  EXPECT_EQ(clean_meta_diagnostic_text("  padded  ", 240), "padded");
  EXPECT_EQ(clean_meta_diagnostic_text("ab   cd", 4), "ab");  // cut first, then trimmed
  EXPECT_EQ(clean_meta_diagnostic_text("\u00e9\u00e9\u00e9", 2), "\u00e9\u00e9");  // characters, not bytes
  EXPECT_EQ(clean_meta_diagnostic_text("x\u0085y", 240), "xy");  // C1 control
  EXPECT_EQ(clean_meta_diagnostic_text("   ", 240), "");
}

// The cases bound the form to a lowercase "v", one to three digits, a dot and one or two digits,
// with nothing around it: "v100.99" passes while "v1000.0" and "v24.000" fail.
TEST(ValidateGraphApiVersion, AcceptsOnlyTheVersionForm) {
  for (const char* ok : {"v24.0", "v1.0", "v100.99"}) EXPECT_THAT(validate_graph_api_version(ok), IsOk()) << ok;
  for (const char* bad : {"v1000.0", "v24", "v24.", "v.0", "v24.000", "v24.0.1", "V24.0", " v24.0", "v24.0 ", ""}) {
    EXPECT_THAT(validate_graph_api_version(bad),
                IsError(ErrorKind::kValidation, "the Graph API version must use the vNN.N format"))
        << bad;
  }
}

// Timeouts and failed connections share the "did not complete" text, a refusal gets "failed", and
// a send failure is a network error.
TEST(MapMetaTransportFailure, GivesOnlyTheTwoTexts) {
  EXPECT_EQ(map_meta_transport_failure(HttpFailure::kTimedOut).detail(), "the Meta Graph request did not complete");
  EXPECT_EQ(map_meta_transport_failure(HttpFailure::kConnectFailed).detail(), "the Meta Graph request did not complete");
  EXPECT_EQ(map_meta_transport_failure(HttpFailure::kRefused).detail(), "the Meta Graph request failed");
  EXPECT_EQ(map_meta_transport_failure(HttpFailure::kSendFailed).kind(), ErrorKind::kNetwork);
}

}  // namespace
}  // namespace lumapost::meta
