/*
 * Tests outbound text and media sends through the transport. send_text checks destination and body
 * before any request, then posts a JSON body that must match a golden file byte for byte.
 * send_media checks the attachment and that its path stays inside managed storage. It then uploads
 * the file as a two-part form to the media edge and posts a message. The rule tables call
 * check_media_attachment directly, and text_message_json is compared with a body nlohmann builds.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "infrastructure/meta_cloud/media_rules.h"
#include "infrastructure/meta_cloud/outbound_messages.h"
#include "meta_fixture.h"
#include "support/named_case.h"

namespace lumapost::testing {
namespace {

class MetaOutbound : public MetaTransportTest {
 protected:
  // Default replies: each upload returns media-77 and each message post returns wamid.1, which
  // kSent expects.
  MetaOutbound() {
    server_.reply(path(std::string(kPhoneId) + "/media"), FakeGraphServer::json(R"({"id":"media-77"})"));
    server_.reply(path(std::string(kPhoneId) + "/messages"), FakeGraphServer::json(R"({"messages":[{"id":"wamid.1"}]})"));
  }
  // Keeps the logged requests whose path is exactly the given edge under kPhoneId, in arrival
  // order, whatever their method.
  std::vector<LoggedRequest> posts_to(const std::string& edge) {
    std::vector<LoggedRequest> out;
    for (auto& r : server_.requests()) {
      if (r.path == path(std::string(kPhoneId) + "/" + edge)) out.push_back(r);
    }
    return out;
  }
  const OutboundSendReceipt kSent{"wamid.1", false};
};

TEST_F(MetaOutbound, SendsTheTextMessageBody) {
  // The destination's surrounding spaces and plus sign are accepted, and the fourth field never
  // appears in the posted body.
  EXPECT_THAT(transport_->send_text({kAccount, " +60123456789 ", "Hello \"there\"", "campaign:r1:1"}), IsOkAndHolds(kSent));
  auto posts = posts_to("messages");
  ASSERT_EQ(posts.size(), 1u);
  EXPECT_EQ(posts[0].body, golden("text_message.json"));
  EXPECT_EQ(posts[0].header("content-type"), "application/json");
  EXPECT_EQ(posts[0].body.find("campaign:r1:1"), std::string::npos);
}

// The body written without a tree is the one nlohmann's ordered tree gives (invalid UTF-8
// replaced), whatever the text holds.
TEST(TextMessageJson, MatchesTheTreeBuiltBody) {
  // Cases cover escapes, C0 controls and DEL, multi-byte UTF-8, a cut sequence, a lone 0xff and a
  // bad continuation byte.
  for (const std::string body : {"Hello \"there\" \\ /", "line\nbreak\ttab\r\x01\x1f\x7f", "陈大文 Zoë 🎉",
                                 "cut \xe6\x97 and \xff alone", "ok\xc3("}) {
    nlohmann::ordered_json text;
    text["preview_url"] = false;
    text["body"] = body;
    nlohmann::ordered_json message;
    message["messaging_product"] = "whatsapp";
    message["recipient_type"] = "individual";
    message["to"] = "60123456789";
    message["type"] = "text";
    message["text"] = std::move(text);
    // ordered_json keeps insertion order, and the replace handler turns invalid UTF-8 into U+FFFD,
    // so both sides must agree byte for byte.
    EXPECT_EQ(meta::text_message_json("60123456789", body),
              message.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace))
        << ::testing::PrintToString(body);
  }
}

TEST_F(MetaOutbound, TextChecksRunBeforeAnyRequest) {
  const std::string k4096(4096, 'x');
  std::string two_byte;
  // 4096 two-byte characters make 8192 bytes, and they are accepted: the text limit counts
  // characters.
  for (int i = 0; i < 4096; ++i) two_byte += "\u00e9";
  EXPECT_THAT(transport_->send_text({kAccount, "60123456789", k4096, ""}), IsOk());
  EXPECT_THAT(transport_->send_text({kAccount, "60123456789", two_byte, ""}), IsOk());
  EXPECT_THAT(transport_->send_text({kAccount, "60123456789", "   ", ""}), IsOk());
  // Taken after the three accepted sends, so the final check counts only the refused ones.
  std::size_t sent = server_.request_count();
  constexpr const char* kBody = "Meta text messages must contain 1 to 4096 characters";
  EXPECT_THAT(transport_->send_text({kAccount, "60123456789", k4096 + "x", ""}), IsError(ErrorKind::kValidation, kBody));
  EXPECT_THAT(transport_->send_text({kAccount, "60123456789", "", ""}), IsError(ErrorKind::kValidation, kBody));
  constexpr const char* kDest = "the WhatsApp destination must be an international phone number";
  // Refused: a doubled plus, inner spaces, 6 digits, 21 digits and empty text.
  for (const char* bad : {"++60123456789", "60 123 456 789", "123456", "123456789012345678901", ""}) {
    EXPECT_THAT(transport_->send_text({kAccount, bad, "hi", ""}), IsError(ErrorKind::kValidation, kDest)) << bad;
  }
  EXPECT_EQ(server_.request_count(), sent);
}

TEST_F(MetaOutbound, RefusesAnswersWithoutAMessageId) {
  // An empty messages array and an empty id both count as a missing message ID.
  for (const char* body : {R"({"messages":[]})", R"({"messages":[{"id":""}]})"}) {
    server_.reply(path(std::string(kPhoneId) + "/messages"), FakeGraphServer::json(body));
    EXPECT_THAT(transport_->send_text({kAccount, "60123456789", "hi", ""}),
                IsError(ErrorKind::kTransportUnavailable, "META_RESPONSE_MISSING_MESSAGE_ID"));
  }
}

struct MediaGoldenCase : NamedCase<MediaGoldenCase> {
  const char* kind;
  const char* mime;
  const char* file_name;
  std::int64_t size;
  const char* caption;
  const char* golden;
};

class MetaMediaGolden : public MetaOutbound, public ::testing::WithParamInterface<MediaGoldenCase> {};

TEST_P(MetaMediaGolden, UploadsThenSendsTheMediaMessage) {
  const auto& c = GetParam();
  // A nested relative path, so the upload reads from a subfolder of managed storage.
  auto a = attachment(c.kind, c.mime, c.file_name, c.size, "2026/01/sample.bin");
  EXPECT_THAT(transport_->send_media({kAccount, "+60123456789", c.caption, a, "k"}), IsOkAndHolds(kSent));
  auto uploads = posts_to("media");
  ASSERT_EQ(uploads.size(), 1u);
  const auto& parts = uploads[0].parts;
  ASSERT_EQ(parts.size(), 2u);
  EXPECT_EQ(parts[0].name, "messaging_product");
  EXPECT_EQ(parts[0].content, "whatsapp");
  EXPECT_EQ(parts[1].name, "file");
  EXPECT_EQ(parts[1].file_name, c.file_name);
  EXPECT_EQ(parts[1].content_type, c.mime);
  // The fixture file is sparse zeros, so the uploaded content is size NUL bytes.
  EXPECT_EQ(parts[1].content, std::string(static_cast<std::size_t>(c.size), '\0'));
  auto messages = posts_to("messages");
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_EQ(messages[0].body, golden(c.golden));
}

// Sizes 5,242,880 for the PNG and 102,400 for the WebP sticker sit exactly at the limits that the
// rule table refuses one byte above. A voice kind with audio/mpeg gets a different golden file
// than one with audio/ogg.
INSTANTIATE_TEST_SUITE_P(
    Table, MetaMediaGolden,
    ::testing::Values(MediaGoldenCase{"Image", "image", "image/png", "photo.png", 5'242'880, "Look", "image_message.json"},
                      MediaGoldenCase{"ImageNoCaption", "image", "image/jpeg", "p.jpg", 10, "", "image_no_caption_message.json"},
                      MediaGoldenCase{"Sticker", "image", "image/webp", "s.webp", 102'400, "", "sticker_message.json"},
                      MediaGoldenCase{"Video", "video", "video/mp4", "v.mp4", 100, "Watch", "video_message.json"},
                      MediaGoldenCase{"Voice", "voice", "audio/ogg", "note.ogg", 100, "", "voice_message.json"},
                      MediaGoldenCase{"Audio", "voice", "audio/mpeg", "song.mp3", 100, "", "audio_message.json"},
                      MediaGoldenCase{"Document", "document", "application/pdf", "Price list.pdf", 100, "Prices",
                                      "document_message.json"}),
    CaseName());

struct RuleCase : NamedCase<RuleCase> {
  MessagingAttachment attachment;
  std::string caption;
  ErrorKind kind;
  const char* detail;
};

class MediaAttachmentRules : public ::testing::TestWithParam<RuleCase> {};

TEST_P(MediaAttachmentRules, RefusesWithTheExactText) {
  const auto& c = GetParam();
  auto form = meta::check_media_attachment(c.attachment, c.caption);
  EXPECT_THAT(form, IsError(c.kind, c.detail));
}

// The stored path "f" is never read, since check_media_attachment looks only at the metadata and
// the caption.
MessagingAttachment att(const char* kind, const char* mime, std::int64_t size, const char* name = "f") {
  return MessagingAttachment{"id", kind, name, mime, "f", size};
}

constexpr const char* kUnsupported = "META_MEDIA_TYPE_OR_SIZE_UNSUPPORTED";
constexpr const char* kNoCaption = "voice and sticker messages cannot include a caption";

// Each limit is exceeded by one byte. The MIME match is case-sensitive, and the kind, not the
// MIME, picks the rules. Even a single space counts as a caption on stickers and voice notes.
// Names that are blank or 256 characters long, and empty files, are metadata errors.
INSTANTIATE_TEST_SUITE_P(
    Table, MediaAttachmentRules,
    ::testing::Values(
        RuleCase{"ImageOverLimit", att("image", "image/png", 5'242'881), "", ErrorKind::kTransportUnavailable, kUnsupported},
        RuleCase{"CapitalMime", att("image", "IMAGE/PNG", 10), "", ErrorKind::kTransportUnavailable, kUnsupported},
        RuleCase{"KindDecides", att("video", "audio/mp4", 10), "", ErrorKind::kTransportUnavailable, kUnsupported},
        RuleCase{"StickerOverLimit", att("image", "image/webp", 102'401), "", ErrorKind::kTransportUnavailable, kUnsupported},
        RuleCase{"DocumentOverLimit", att("document", "application/pdf", 104'857'601), "", ErrorKind::kTransportUnavailable,
                 kUnsupported},
        RuleCase{"StickerCaptionSpace", att("image", "image/webp", 10), " ", ErrorKind::kValidation, kNoCaption},
        RuleCase{"VoiceCaption", att("voice", "audio/ogg", 10), "hi", ErrorKind::kValidation, kNoCaption},
        RuleCase{"CaptionTooLong", att("image", "image/png", 10), std::string(1025, 'c'), ErrorKind::kValidation,
                 "media captions are limited to 1024 characters"},
        RuleCase{"BlankName", att("image", "image/png", 10, "  "), "", ErrorKind::kValidation,
                 "the attachment metadata is invalid"},
        RuleCase{"LongName", att("image", "image/png", 10, std::string(256, 'n').c_str()), "", ErrorKind::kValidation,
                 "the attachment metadata is invalid"},
        RuleCase{"EmptyFile", att("image", "image/png", 0), "", ErrorKind::kValidation, "the attachment metadata is invalid"}),
    CaseName());

TEST(MediaAttachmentRules, AcceptsTheLimits) {
  // Upper bounds accepted: a 5,242,880-byte image with a 1024-character caption and a
  // 104,857,600-byte document.
  EXPECT_THAT(meta::check_media_attachment(att("image", "image/png", 5'242'880), std::string(1024, 'c')), IsOk());
  EXPECT_THAT(meta::check_media_attachment(att("document", "application/pdf", 104'857'600), ""), IsOk());
  // A 16,777,216-byte OGG voice note passes, and its form is an audio message flagged as voice.
  auto voice = meta::check_media_attachment(att("voice", "audio/ogg", 16'777'216), "");
  ASSERT_THAT(voice, IsOk());
  EXPECT_EQ(voice->message_type, "audio");
  EXPECT_TRUE(voice->voice);
}

TEST_F(MetaOutbound, RefusesPathsOutsideManagedStorageBeforeAnyRequest) {
  auto inside = attachment("image", "image/png", "p.png", 10, "ok/p.png");
  auto outside_file = folder_.parent_path() / "outside.png";
  { std::ofstream(outside_file) << "0123456789"; }
  // A file link and a folder link inside managed storage both point out of it, so paths that only
  // follow them must still be refused.
  std::filesystem::create_symlink(outside_file, folder_ / "link.png");
  std::filesystem::create_directory_symlink(folder_.parent_path(), folder_ / "up");
  constexpr const char* kOutside = "the attachment path is outside managed storage";
  for (const char* bad : {"../outside.png", "ok/../../outside.png", "/etc/passwd", "\\\\server\\share\\p.png", "C:\\p.png",
                          "c:p.png", "./ok/p.png", "link.png", "up/outside.png", "ok", "", "\\ok\\p.png"}) {
    inside.stored_relative_path = bad;
    EXPECT_THAT(transport_->send_media({kAccount, "60123456789", "", inside, ""}), IsError(ErrorKind::kValidation, kOutside))
        << bad;
  }
  // A "." segment is accepted and sends normally; this is the one upload counted at the end.
  inside.stored_relative_path = "ok/./p.png";
  EXPECT_THAT(transport_->send_media({kAccount, "60123456789", "", inside, ""}), IsOk());
  // A doubled slash passes the path check, but the file's 10 bytes no longer match the recorded
  // 11.
  inside.stored_relative_path = "ok//p.png";
  inside.byte_size = 11;
  EXPECT_THAT(transport_->send_media({kAccount, "60123456789", "", inside, ""}),
              IsError(ErrorKind::kValidation, "the attachment size changed after it was imported"));
  inside.stored_relative_path = "ok/missing.png";
  EXPECT_THAT(transport_->send_media({kAccount, "60123456789", "", inside, ""}), IsErrorKind(ErrorKind::kFilesystem));
  // Only the "ok/./p.png" send uploaded; every refusal happened before the media request.
  EXPECT_EQ(posts_to("media").size(), 1u);
}

TEST_F(MetaOutbound, RefusesABlankMediaId) {
  // A blank media ID is refused, and no message post follows the upload.
  server_.reply(path(std::string(kPhoneId) + "/media"), FakeGraphServer::json(R"({"id":"   "})"));
  auto a = attachment("image", "image/png", "p.png", 10);
  EXPECT_THAT(transport_->send_media({kAccount, "60123456789", "", a, ""}),
              IsError(ErrorKind::kTransportUnavailable, "META_RESPONSE_MISSING_MEDIA_ID"));
  EXPECT_TRUE(posts_to("messages").empty());
}

}  // namespace
}  // namespace lumapost::testing
