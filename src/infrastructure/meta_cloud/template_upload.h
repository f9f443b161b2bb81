// The resumable upload of a template's media sample: open a session under the Meta app, send
// the whole file at offset 0, answer with the file handle.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

#include "domain/app_error.h"
#include "domain/messaging/messaging_types.h"
#include "infrastructure/meta_cloud/graph_client.h"
#include "infrastructure/meta_cloud/meta_credentials.h"

namespace lumapost::meta {

// The handle exactly as received. The app id and the file are checked before any request.
[[nodiscard]] Result<std::string> upload_template_media_sample(const GraphClient& graph,
                                                               const std::filesystem::path& folder,
                                                               const StoredMetaCredentials& credentials,
                                                               std::string_view app_id,
                                                               const MessagingAttachment& sample);

}  // namespace lumapost::meta
