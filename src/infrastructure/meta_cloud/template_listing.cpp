/*
 * Lists and deletes a WABA's message templates over the Graph API. list_templates requests pages
 * from build_template_page_url and follows the after cursor of each page. It converts every record
 * through remote_template and stops with an error past the page or template limit. delete_template
 * reuses the same endpoint with its query replaced by the template id and name.
 */
#include "infrastructure/meta_cloud/template_listing.h"

#include "infrastructure/meta_cloud/meta_cloud_transport.h"
#include "infrastructure/meta_cloud/meta_text.h"
#include "infrastructure/meta_cloud/template_languages.h"
#include "infrastructure/text/text_rules.h"

namespace lumapost::meta {
namespace {

constexpr const char* kInvalidUrl = "the Meta template URL is invalid";

// A record with a bad id, name or language fails here, which makes list_templates fail as a whole;
// status and category are not checked.
Result<RemoteTemplate> remote_template(MetaTemplateApiRecord record) {
  LP_TRY_STATUS(check_meta_id(record.id, "template"));
  LP_TRY_STATUS(check_meta_template_name(record.name));
  LP_TRY_STATUS(check_meta_template_language(record.language));
  // Built before the moves below, which leave the record's fields empty.
  nlohmann::json encoded{{"id", record.id},           {"name", record.name},         {"status", record.status},
                         {"category", record.category}, {"language", record.language}, {"components", record.components}};
  return RemoteTemplate{std::move(record.id),       std::move(record.name),     std::move(record.status),
                        std::move(record.category), std::move(record.language), std::move(record.components),
                        std::move(encoded)};
}

}  // namespace

Result<Url> build_template_page_url(const GraphClient& graph, const StoredMetaCredentials& creds,
                                    std::optional<std::string_view> cursor) {
  LP_TRY_STATUS(check_meta_id(creds.waba_id, "WABA"));
  LP_TRY_STATUS(validate_graph_api_version(creds.graph_api_version));
  LP_TRY(Url url, graph.resolve(creds.graph_api_version + "/" + creds.waba_id + "/message_templates", kInvalidUrl));
  if (!url.append_query_pair("limit", std::to_string(kTemplatePageSize))) return fail(AppError::internal(kInvalidUrl));
  if (cursor) {
    // The cursor comes from the previous answer, so a bad one is reported as a transport failure
    // rather than a validation error.
    if (cursor->empty() || cursor->size() > 2048 || has_control_character(*cursor)) {
      return fail(AppError::transport_unavailable("META_TEMPLATE_CURSOR_INVALID"));
    }
    if (!url.append_query_pair("after", *cursor)) return fail(AppError::internal(kInvalidUrl));
  }
  return url;
}

}  // namespace lumapost::meta

namespace lumapost {

Result<std::vector<RemoteTemplate>> MetaCloudTransport::list_templates(std::string_view account_id) {
  LP_TRY(meta::StoredMetaCredentials creds, credentials(account_id));
  std::vector<RemoteTemplate> result;
  std::string cursor;  // empty before the first page
  // The check comes before each request, so at most kTemplatePageLimit pages are fetched; a
  // further page fails.
  for (std::size_t pages = 0;; ++pages) {
    if (pages == meta::kTemplatePageLimit) {
      return fail(AppError::transport_unavailable("META_TEMPLATE_PAGE_LIMIT_EXCEEDED"));
    }
    std::optional<std::string_view> after;
    // The first page is requested without after, the rest with the cursor kept from the last page.
    if (pages > 0) after = cursor;
    LP_TRY(Url url, meta::build_template_page_url(graph_, creds, after));
    LP_TRY(meta::MetaTemplatePage page, graph_.request<meta::MetaTemplatePage>(HttpMethod::kGet, url, creds.access_token));
    for (auto& record : page.data) {
      LP_TRY(RemoteTemplate remote, meta::remote_template(std::move(record)));
      result.push_back(std::move(remote));
    }
    // Checked once per page, after its records are added; exactly kTemplateLimit templates still
    // pass.
    if (result.size() > meta::kTemplateLimit) return fail(AppError::transport_unavailable("META_TEMPLATE_LIMIT_EXCEEDED"));
    // A missing or empty next cursor ends the listing.
    if (!page.paging || !page.paging->cursors || !page.paging->cursors->after || page.paging->cursors->after->empty()) {
      return result;
    }
    // The view after points into cursor, which is replaced only here, once that page's URL has
    // been used.
    cursor = std::move(*page.paging->cursors->after);
  }
}

Status MetaCloudTransport::delete_template(std::string_view account_id, std::string_view remote_template_id,
                                           std::string_view template_name) {
  LP_TRY(meta::StoredMetaCredentials creds, credentials(account_id));
  LP_TRY_STATUS(meta::check_meta_id(remote_template_id, "template"));
  LP_TRY_STATUS(meta::check_meta_template_name(template_name));
  LP_TRY(Url url, meta::build_template_page_url(graph_, creds, std::nullopt));
  // clear_query drops the limit pair the builder added, so the DELETE carries only hsm_id and
  // name.
  if (!url.clear_query() || !url.append_query_pair("hsm_id", remote_template_id) ||
      !url.append_query_pair("name", template_name)) {
    return fail(AppError::internal(meta::kInvalidUrl));
  }
  LP_TRY(meta::SuccessResponse answer, graph_.request<meta::SuccessResponse>(HttpMethod::kDelete, url, creds.access_token));
  // A parsed answer with success false fails, so only a confirmed deletion returns OK.
  if (!answer.success) return fail(AppError::transport_unavailable("META_TEMPLATE_DELETE_NOT_CONFIRMED"));
  return {};
}

}  // namespace lumapost
