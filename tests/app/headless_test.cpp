// The headless harness as other checks use it: the built binary, over real HTTP.
#include <gtest/gtest.h>
#include <httplib.h>

#include <regex>

#include "app/headless/headless_server.h"
#include "app/headless/session_token.h"
#include "app/ui_assets.h"
#include "app/lumapost_process.h"
#include "support/schema_version.h"

namespace lumapost {
namespace {
using testing::healthy_database_reply;

using testing::LumapostProcess;

TEST(HeadlessAccess, OnlyTheLoopbackAuthorityAndItsOriginPass) {
  struct Case {
    const char* host;
    const char* origin;
    int verdict;
  };
  const Case cases[] = {
      {"127.0.0.1:4242", "", 0},
      {"127.0.0.1:4242", "http://127.0.0.1:4242", 0},
      {"localhost:4242", "", 403},
      {"127.0.0.1:4243", "", 403},
      {"127.0.0.1", "", 403},
      {"evil.example:4242", "", 403},
      {"", "", 403},
      {"127.0.0.1:4242", "http://evil.example", 403},
      {"127.0.0.1:4242", "null", 403},
      {"127.0.0.1:4242", "https://127.0.0.1:4242", 403},
      {"127.0.0.1:4242", "http://127.0.0.1:4242/", 403},
  };
  for (const auto& c : cases) EXPECT_EQ(check_headless_access(c.host, c.origin, 4242), c.verdict) << c.host << " " << c.origin;
}

// Two tokens from separate calls differ and each is 64 characters; bearer_matches wants the scheme
// Bearer exactly, one space and the whole token, so a lower-case scheme, two spaces, an extra or
// missing character, another scheme or a bare token fail.
TEST(HeadlessToken, IsFreshPerLaunchAndComparedExactly) {
  const std::string a = make_session_token();
  EXPECT_EQ(a.size(), 64u);
  EXPECT_NE(a, make_session_token());
  EXPECT_TRUE(bearer_matches("Bearer " + a, a));
  for (std::string header : {std::string(""), a, "bearer " + a, "Bearer  " + a, "Bearer " + a + "x",
                             "Bearer " + a.substr(1), "Basic " + a}) {
    EXPECT_FALSE(bearer_matches(header, a)) << header;
  }
  // An empty expected token matches nothing, not even an empty Bearer header.
  EXPECT_FALSE(bearer_matches("Bearer ", ""));
}

// One headless process per suite; its address line gives the port and the token.
class HeadlessServerProcess : public ::testing::Test {
 protected:
  // Starts one headless process on port 0 and reads its first output line; when it matches, the
  // port and 64-character hex token are taken from it, otherwise token_ stays null and SetUp fails
  // every test showing the line. The statics are heap objects made here and deleted in
  // TearDownTestSuite.
  static void SetUpTestSuite() {
    dir_ = new std::filesystem::path(testing::fresh_data_dir("headless"));
    process_ = new LumapostProcess({"--headless", "--data-dir", dir_->string(), "--port", "0"});
    line_ = new std::string(process_->read_line());
    std::smatch m;
    static const std::regex kLine(R"(Lumapost listening on http://127\.0\.0\.1:(\d+)/#token=([0-9a-f]{64}))");
    if (std::regex_match(*line_, m, kLine)) {
      port_ = std::stoi(m[1]);
      token_ = new std::string(m[2]);
    }
  }
  // The process object goes before its data folder is removed.
  static void TearDownTestSuite() {
    delete process_;
    std::filesystem::remove_all(*dir_);
    delete dir_;
    delete line_;
    delete token_;
  }
  void SetUp() override { ASSERT_NE(token_, nullptr) << "address line: " << *line_; }

  httplib::Result post(const std::string& name, const std::string& body, httplib::Headers headers) {
    httplib::Client client("127.0.0.1", port_);
    return client.Post(("/invoke/" + name).c_str(), headers, body, "application/json");
  }
  httplib::Headers authorised() const { return {{"Authorization", "Bearer " + *token_}}; }

  static inline std::filesystem::path* dir_ = nullptr;
  static inline LumapostProcess* process_ = nullptr;
  static inline std::string* line_ = nullptr;
  static inline std::string* token_ = nullptr;
  static inline int port_ = 0;
};

// Status follows the kind of failure: 400 with a JSON string for bad arguments or an unknown,
// case-sensitive command name, 200 with the result, and 422 with a structured error object from
// the command; an empty body is accepted for database_health.
TEST_F(HeadlessServerProcess, RepliesWithTheChannelsJsonAndStatus) {
  auto failure = post("list_jobs", "{}", authorised());
  ASSERT_TRUE(failure);
  EXPECT_EQ(failure->status, 400);
  EXPECT_EQ(failure->body, R"("invalid args `query` for command `list_jobs`: command list_jobs missing required key query")");
  auto unknown = post("LIST_JOBS", "{}", authorised());
  ASSERT_TRUE(unknown);
  EXPECT_EQ(unknown->status, 400);
  EXPECT_EQ(unknown->body, R"("Command LIST_JOBS not found")");
  auto health = post("database_health", "", authorised());
  ASSERT_TRUE(health);
  EXPECT_EQ(health->status, 200);
  EXPECT_EQ(health->body, healthy_database_reply());
  auto command_error = post("control_job", R"({"input":{"jobId":"nope","action":"pause"}})", authorised());
  ASSERT_TRUE(command_error);
  EXPECT_EQ(command_error->status, 422);
  EXPECT_EQ(command_error->body,
            R"({"code":"NOT_FOUND","messageKey":"errors.notFound","retryable":false,"detailSafe":null})");
  EXPECT_EQ(command_error->get_header_value("Content-Type"), "application/json");
}

// A missing header, a wrong token, and the token without the Bearer scheme all get 401 and an
// empty body.
TEST_F(HeadlessServerProcess, RefusesMissingOrWrongTokens) {
  for (const httplib::Headers& headers : {httplib::Headers{}, httplib::Headers{{"Authorization", "Bearer nope"}},
                                          httplib::Headers{{"Authorization", *token_}}}) {
    auto r = post("database_health", "{}", headers);
    ASSERT_TRUE(r);
    EXPECT_EQ(r->status, 401);
    EXPECT_EQ(r->body, "");
  }
}

// The token does not outweigh the access check: a foreign Origin, a Host naming another name, and
// the page requested as localhost are each 403.
TEST_F(HeadlessServerProcess, RefusesForeignHostAndOriginEvenWithTheToken) {
  auto headers = authorised();
  headers.emplace("Origin", "http://evil.example");
  auto origin = post("database_health", "{}", headers);
  ASSERT_TRUE(origin);
  EXPECT_EQ(origin->status, 403);

  headers = authorised();
  headers.emplace("Host", "rebound.example:" + std::to_string(port_));
  auto host = post("database_health", "{}", headers);
  ASSERT_TRUE(host);
  EXPECT_EQ(host->status, 403);

  httplib::Client client("127.0.0.1", port_);
  auto page = client.Get("/", {{"Host", "localhost:" + std::to_string(port_)}});
  ASSERT_TRUE(page);
  EXPECT_EQ(page->status, 403);
}

// The page needs no token but still passes the access check; an unknown asset path is 404.
TEST_F(HeadlessServerProcess, ServesTheUiWithoutTokenOnTheLoopbackAddress) {
  httplib::Client client("127.0.0.1", port_);
  auto page = client.Get("/", {{"Origin", "http://127.0.0.1:" + std::to_string(port_)}});
  ASSERT_TRUE(page);
  EXPECT_EQ(page->status, 200);
  EXPECT_NE(page->body.find("<html"), std::string::npos);
  auto missing = client.Get("/no/such/file.js");
  ASSERT_TRUE(missing);
  EXPECT_EQ(missing->status, 404);
}

// Regression: every launch spent about a second compressing the main script again.
TEST_F(HeadlessServerProcess, SendsTheEmbeddedBytesAsStoredWithTheirCacheRule) {
  // Even when the client accepts compressed encodings, the page is sent with no Content-Encoding,
  // byte for byte as embedded, and marked no-cache.
  httplib::Client client("127.0.0.1", port_);
  auto page = client.Get("/", {{"Accept-Encoding", "br, gzip, deflate"}});
  ASSERT_TRUE(page);
  EXPECT_EQ(page->status, 200);
  EXPECT_FALSE(page->has_header("Content-Encoding"));
  EXPECT_EQ(page->body, ui_asset("/")->bytes);
  EXPECT_EQ(page->get_header_value("Cache-Control"), "no-cache");
}

// While the suite's process holds the folder, both a second headless run and an invoke on it exit
// with code 3, the headless one printing nothing.
TEST_F(HeadlessServerProcess, ASecondProcessOnTheSameDataFolderIsRefused) {
  LumapostProcess second({"--headless", "--data-dir", dir_->string()});
  auto result = second.finish();
  EXPECT_EQ(result.exit_code, 3);
  EXPECT_EQ(result.out, "");
  LumapostProcess invoke({"--data-dir", dir_->string(), "--invoke", "database_health", "{}"});
  EXPECT_EQ(invoke.finish().exit_code, 3);
}

// Each signal must end the process with status 0 and free the data folder, shown by an invoke on
// it then exiting 0.
TEST(HeadlessLifecycle, StopsCleanlyOnSigtermAndSigint) {
  for (int signal : {SIGTERM, SIGINT}) {
    auto dir = testing::fresh_data_dir("lifecycle");
    LumapostProcess process({"--headless", "--data-dir", dir.string()});
    ASSERT_TRUE(process.read_line().starts_with("Lumapost listening on http://127.0.0.1:"));
    auto result = process.finish(signal);
    EXPECT_EQ(result.exit_code, 0) << signal;
    // The folder is free again once the process has ended.
    LumapostProcess next({"--data-dir", dir.string(), "--invoke", "database_health"});
    EXPECT_EQ(next.finish().exit_code, 0);
    std::filesystem::remove_all(dir);
  }
}

// confirm_app_exit over HTTP replies 200 with null, after which the process exits 0 on its own.
TEST(HeadlessLifecycle, ConfirmedExitEndsTheProcessAsTheDesktopDoes) {
  auto dir = testing::fresh_data_dir("confirmed-exit");
  LumapostProcess process({"--headless", "--data-dir", dir.string(), "--port", "0"});
  std::smatch m;
  const std::string line = process.read_line();
  static const std::regex kLine(R"(Lumapost listening on http://127\.0\.0\.1:(\d+)/#token=([0-9a-f]{64}))");
  ASSERT_TRUE(std::regex_match(line, m, kLine)) << line;
  httplib::Client client("127.0.0.1", std::stoi(m[1]));
  auto reply =
      client.Post("/invoke/confirm_app_exit", {{"Authorization", "Bearer " + m[2].str()}}, "{}", "application/json");
  ASSERT_TRUE(reply);
  EXPECT_EQ(reply->status, 200);
  EXPECT_EQ(reply->body, "null");
  // No signal: the process ends by itself.
  EXPECT_EQ(process.finish().exit_code, 0);
  std::filesystem::remove_all(dir);
}

// Exit status follows the result: 0 for success, 1 for a command error object, 2 for invalid
// arguments or an unknown command. The PIN case checks that the rejected integer is written as
// [redacted] and not echoed.
TEST(SingleInvoke, PrintsTheReplyOnOneLineWithItsExitStatus) {
  struct Case {
    std::vector<std::string> args;
    std::string out;
    int exit_code;
  };
  const Case cases[] = {
      {{"list_jobs", "{}"},
       "\"invalid args `query` for command `list_jobs`: command list_jobs missing required key query\"\n", 2},
      {{"LIST_JOBS", "{}"}, "\"Command LIST_JOBS not found\"\n", 2},
      {{"database_health"}, healthy_database_reply() + "\n", 0},
      {{"control_job", R"({"input":{"jobId":"nope","action":"pause"}})"},
       "{\"code\":\"NOT_FOUND\",\"messageKey\":\"errors.notFound\",\"retryable\":false,\"detailSafe\":null}\n", 1},
      {{"unlock_app", R"({"input":{"pin":654321}})"},
       "\"invalid args `input` for command `unlock_app`: invalid type: integer `[redacted]`, expected a string\"\n", 2},
  };
  auto dir = testing::fresh_data_dir("invoke");
  // Each case is its own process, run one after another on the same folder.
  for (const auto& c : cases) {
    // The JSON argument is optional; cases without it rely on the default {}.
    std::vector<std::string> args = {"--data-dir", dir.string(), "--invoke"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    LumapostProcess process(args);
    auto result = process.finish();
    EXPECT_EQ(result.out, c.out) << c.args[0];
    EXPECT_EQ(result.exit_code, c.exit_code) << c.args[0];
  }
  std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace lumapost
