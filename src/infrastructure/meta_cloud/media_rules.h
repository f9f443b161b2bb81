// Attachment rules of media messages and the check that an attachment file lies inside the
// managed attachment folder.
//
// Thread-safety: pure functions (the containment check reads the file system).
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

#include "domain/app_error.h"
#include "domain/messaging/messaging_types.h"

namespace lumapost::meta {

// How an attachment goes out: the Meta message type ("image", "video", "audio", "document" or
// "sticker"), whether a caption may be sent, and whether it is a voice note.
struct MediaSendForm {
  std::string message_type;
  bool caption_allowed = false;
  bool voice = false;
};

// The row of the attachment table that kind, MIME type (both exact) and size match.
[[nodiscard]] Result<MediaSendForm> check_media_attachment(const MessagingAttachment& attachment,
                                                           std::string_view caption);

// The canonical path of the attachment's file: the stored relative path must be plain, the file
// must resolve (links followed) inside the canonical folder, be a regular file and have the
// recorded size. Checked before any request is made.
[[nodiscard]] Result<std::filesystem::path> resolve_managed_attachment(const std::filesystem::path& folder,
                                                                       const MessagingAttachment& attachment);

// True when `mime` may be sent as a content type: type "/" subtype, both tokens.
bool is_valid_content_type(std::string_view mime);

}  // namespace lumapost::meta
