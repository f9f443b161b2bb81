// The request layer's limits against the fake Graph server: body size bound, time limits
// (shortened for tests), redirects, certificate checks and refused header values.
#include <gtest/gtest.h>
#include <unistd.h>

#include "infrastructure/meta_cloud/meta_fixture.h"
#include "support/loopback_listener.h"

namespace lumapost::testing {
namespace {

using meta::IdResponse;

constexpr std::size_t kLimit = 1'048'576;
constexpr const char* kTooLarge = "META_RESPONSE_TOO_LARGE";

// A readable record of exactly `size` bytes.
std::string id_body_of_size(std::size_t size) {
  std::string head = R"({"id":"1","pad":")";
  std::string tail = R"("})";
  return head + std::string(size - head.size() - tail.size(), 'p') + tail;
}

class GraphLimits : public MetaTransportTest {
 protected:
  GraphLimits() : MetaTransportTest(std::chrono::milliseconds(400)) {}

  Result<IdResponse> probe(const meta::GraphClient& graph) {
    auto url = graph.resolve("v24.0/probe", "invalid");
    if (!url) return fail(url.error());
    return graph.request<IdResponse>(HttpMethod::kGet, *url, kToken);
  }
  Result<IdResponse> probe() { return probe(transport_->graph()); }

  void serve(FakeReply reply) { server_.reply("/v24.0/probe", std::move(reply)); }
  static FakeReply body_reply(std::string body, FakeReply::Mode mode, std::size_t announced = 0) {
    FakeReply r = FakeGraphServer::json(std::move(body));
    r.mode = mode;
    r.announced_length = announced;
    return r;
  }
};

TEST_F(GraphLimits, ReadsABodyOfExactlyTheLimit) {
  for (auto mode : {FakeReply::Mode::kFixed, FakeReply::Mode::kChunked}) {
    serve(body_reply(id_body_of_size(kLimit), mode));
    EXPECT_THAT(probe(), IsOk());
  }
}

TEST_F(GraphLimits, RefusesOneBytePastTheLimitWithoutReadingTheRest) {
  serve(body_reply(id_body_of_size(kLimit + 1), FakeReply::Mode::kFixed));
  EXPECT_THAT(probe(), IsError(ErrorKind::kTransportUnavailable, kTooLarge));
  serve(body_reply(id_body_of_size(kLimit + 1), FakeReply::Mode::kChunked));
  EXPECT_THAT(probe(), IsError(ErrorKind::kTransportUnavailable, kTooLarge));
  // The server then stalls: only stopping at the bound avoids the read time limit.
  serve(body_reply(std::string(kLimit + 1, 'x'), FakeReply::Mode::kChunkedThenStall));
  EXPECT_THAT(probe(), IsError(ErrorKind::kTransportUnavailable, kTooLarge));
  // A declared length over the limit is refused before any byte arrives.
  serve(body_reply("", FakeReply::Mode::kAnnouncedThenStall, kLimit + 1));
  EXPECT_THAT(probe(), IsError(ErrorKind::kTransportUnavailable, kTooLarge));
  // Also on an error status.
  FakeReply error = body_reply("", FakeReply::Mode::kAnnouncedThenStall, 50 * kLimit);
  error.status = 400;
  serve(error);
  EXPECT_THAT(probe(), IsError(ErrorKind::kTransportUnavailable, kTooLarge));
}

TEST_F(GraphLimits, StallsHitTheRequestLimit) {
  serve(body_reply("", FakeReply::Mode::kStallBeforeHeaders));
  EXPECT_THAT(probe(), IsError(ErrorKind::kNetwork, "the Meta Graph request did not complete"));
  serve(body_reply(R"({"id":)", FakeReply::Mode::kAnnouncedThenStall, 100));
  EXPECT_THAT(probe(), IsError(ErrorKind::kNetwork, "the Meta Graph response could not be read"));
  serve(body_reply(R"({"id":)", FakeReply::Mode::kChunkedThenStall));
  EXPECT_THAT(probe(), IsError(ErrorKind::kNetwork, "the Meta Graph response could not be read"));
}

TEST_F(GraphLimits, DoesNotFollowRedirects) {
  FakeReply redirect = FakeGraphServer::json("", 302);
  redirect.headers.emplace_back("Location", server_.base_url() + "v24.0/elsewhere");
  serve(redirect);
  server_.reply("/v24.0/elsewhere", FakeGraphServer::json(R"({"id":"2"})"));
  EXPECT_THAT(probe(), IsError(ErrorKind::kTransportUnavailable, "META_REQUEST_REJECTED"));
  EXPECT_EQ(server_.request_count(), 1u);
}

TEST_F(GraphLimits, RefusesSuccessBodiesOfTheWrongShape) {
  for (const char* body : {"", "<html></html>", "[1,2]", R"({"id":"1"} trailing)", R"({"id":"1","id":"1"})"}) {
    serve(FakeGraphServer::json(body));
    EXPECT_THAT(probe(), IsError(ErrorKind::kTransportUnavailable, "META_RESPONSE_INVALID")) << body;
  }
  serve(FakeGraphServer::json("", 204));
  EXPECT_THAT(probe(), IsError(ErrorKind::kTransportUnavailable, "META_RESPONSE_INVALID"));
  serve(FakeGraphServer::json("{\"id\":\"1\"}\r\n  "));
  EXPECT_THAT(probe(), IsOk());
}

TEST_F(GraphLimits, ConnectFailuresDidNotComplete) {
  auto client_for = [&](const std::string& base, const std::string& ca) {
    GraphEndpointForTesting endpoint{base, ca, std::chrono::milliseconds(400), std::chrono::milliseconds(400)};
    auto built = build_meta_cloud_client_for_testing(store_, attachments_dir(), endpoint);
    EXPECT_TRUE(built.has_value());
    return *built;
  };
  constexpr const char* kDidNotComplete = "the Meta Graph request did not complete";
  // A TLS handshake that never completes: the socket listens but never accepts.
  int port = 0;
  int fd = listen_on_loopback(port);
  std::string silent = "https://127.0.0.1:" + std::to_string(port) + "/";
  EXPECT_THAT(probe(client_for(silent, server_.ca_file())->graph()), IsError(ErrorKind::kNetwork, kDidNotComplete));
  ::close(fd);
  // Nothing listens any more.
  EXPECT_THAT(probe(client_for(silent, server_.ca_file())->graph()), IsError(ErrorKind::kNetwork, kDidNotComplete));
  // A certificate from an authority the client does not trust.
  TestCertificate other;
  serve(FakeGraphServer::json(R"({"id":"1"})"));
  EXPECT_THAT(probe(client_for(server_.base_url(), other.ca_file())->graph()), IsError(ErrorKind::kNetwork, kDidNotComplete));
  EXPECT_EQ(server_.request_count(), 0u);
}

TEST_F(GraphLimits, RefusesUnsafeRequestsBeforeSending) {
  serve(FakeGraphServer::json(R"({"id":"1"})"));
  auto url = transport_->graph().resolve("v24.0/probe", "invalid");
  ASSERT_TRUE(url);
  EXPECT_THAT(transport_->graph().request<IdResponse>(HttpMethod::kGet, *url, "token\r\nX-Evil: 1"),
              IsError(ErrorKind::kNetwork, "the Meta Graph request failed"));
  auto plain = Url::parse("http://127.0.0.1:" + std::to_string(server_.port()) + "/v24.0/probe");
  ASSERT_TRUE(plain);
  EXPECT_THAT(transport_->graph().request<IdResponse>(HttpMethod::kGet, *plain, kToken),
              IsError(ErrorKind::kNetwork, "the Meta Graph request failed"));
  EXPECT_EQ(server_.request_count(), 0u);
}

TEST(FormEncode, EncodesLikeHtmlForms) {
  EXPECT_EQ(form_encode("a b,c*d-e.f_g~h/é"), "a+b%2Cc*d-e.f_g%7Eh%2F%C3%A9");
}

}  // namespace
}  // namespace lumapost::testing
