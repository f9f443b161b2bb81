// The address of the account's template list, shared by listing, deletion and creation.
#pragma once

#include <optional>
#include <string_view>

#include "domain/app_error.h"
#include "infrastructure/http/url.h"
#include "infrastructure/meta_cloud/graph_client.h"
#include "infrastructure/meta_cloud/meta_credentials.h"

namespace lumapost::meta {

inline constexpr std::size_t kTemplatePageSize = 100;
inline constexpr std::size_t kTemplatePageLimit = 100;
inline constexpr std::size_t kTemplateLimit = 10'000;

// {version}/{WABA id}/message_templates?limit=100[&after=cursor].
[[nodiscard]] Result<Url> build_template_page_url(const GraphClient& graph, const StoredMetaCredentials& credentials,
                                                  std::optional<std::string_view> cursor);

}  // namespace lumapost::meta
