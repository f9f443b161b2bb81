// Uploading an attachment from managed storage, streamed from disk, for a media message or a
// template's media header.
#pragma once

#include <filesystem>
#include <string>

#include "domain/app_error.h"
#include "domain/messaging/messaging_types.h"
#include "infrastructure/meta_cloud/graph_client.h"
#include "infrastructure/meta_cloud/meta_credentials.h"

namespace lumapost::meta {

// The media id Meta assigned, exactly as received.
[[nodiscard]] Result<std::string> upload_message_media(const GraphClient& graph, const std::filesystem::path& folder,
                                                       const StoredMetaCredentials& credentials,
                                                       const MessagingAttachment& attachment);

}  // namespace lumapost::meta
