// Submitting a template for review: creation, or an edit of the template it was linked to.
#include "infrastructure/meta_cloud/meta_cloud_transport.h"
#include "infrastructure/meta_cloud/meta_text.h"
#include "infrastructure/meta_cloud/outbound_messages.h"
#include "infrastructure/meta_cloud/template_languages.h"
#include "infrastructure/meta_cloud/template_listing.h"
#include "infrastructure/meta_cloud/template_submission_payload.h"
#include "infrastructure/meta_cloud/template_upload.h"

namespace lumapost {

// Credentials, name and language are all checked before any upload or request is made.
Result<SubmittedTemplate> MetaCloudTransport::submit_template(const TemplateSubmission& s) {
  LP_TRY(meta::StoredMetaCredentials creds, credentials(s.account_id));
  LP_TRY_STATUS(meta::check_meta_template_name(s.name));
  LP_TRY_STATUS(meta::check_meta_template_language(s.language));
  bool is_edit = s.meta_template_id.has_value();
  std::optional<std::string> handle;
  std::string header_type = meta::config_header_type(s.config);
  // A sample is uploaded for image, video and document headers whenever one is given, and always
  // on creation; an edit with no new sample sends the header without a handle. The app ID is
  // checked first, so a creation missing both reports the app ID.
  if ((header_type == "image" || header_type == "video" || header_type == "document") && (s.media_sample || !is_edit)) {
    if (!s.meta_app_id) {
      return fail(AppError::validation("a Meta App ID is required to upload an image, video, or document template sample"));
    }
    if (!s.media_sample) return fail(AppError::validation("a media sample is required for this Meta template header"));
    LP_TRY(handle, meta::upload_template_media_sample(graph_, attachment_folder_, creds, *s.meta_app_id, *s.media_sample));
  }
  LP_TRY(nlohmann::json request, meta::build_template_creation_payload(s, handle));

  if (!is_edit) {
    // The creation is posted to the listing address with its query cleared, so the listing's limit
    // is not sent along.
    LP_TRY(Url url, meta::build_template_page_url(graph_, creds, std::nullopt));
    if (!url.clear_query()) return fail(AppError::internal("the Meta template URL is invalid"));
    LP_TRY(meta::CreateTemplateResponse created,
           graph_.request<meta::CreateTemplateResponse>(HttpMethod::kPost, url, creds.access_token,
                                                        meta::json_body(meta::request_json(request))));
    // The id in the reply is checked before it is handed back.
    LP_TRY_STATUS(meta::check_meta_id(created.id, "template"));
    return SubmittedTemplate{std::move(created.id), std::move(created.status), std::move(created.category)};
  }

  // After these removals only category and components remain in the edit request.
  request.erase("name");
  request.erase("language");
  request.erase("parameter_format");
  LP_TRY_STATUS(meta::check_meta_id(*s.meta_template_id, "template"));
  LP_TRY_STATUS(meta::validate_graph_api_version(creds.graph_api_version));
  // An edit goes to {version}/{template id}; the version is validated first because it becomes
  // part of the URL.
  LP_TRY(Url url, graph_.resolve(creds.graph_api_version + "/" + *s.meta_template_id, "the Meta template edit URL is invalid"));
  LP_TRY(meta::SuccessResponse answer,
         graph_.request<meta::SuccessResponse>(HttpMethod::kPost, url, creds.access_token,
                                               meta::json_body(meta::request_json(request))));
  // A reply without success set counts as an unconfirmed edit. On success the status is reported
  // as PENDING without being read from the reply.
  if (!answer.success) return fail(AppError::transport_unavailable("META_TEMPLATE_EDIT_NOT_CONFIRMED"));
  // The category that was sent: trimmed and in upper case, as the request carried it.
  return SubmittedTemplate{*s.meta_template_id, "PENDING", request["category"].get<std::string>()};
}

}  // namespace lumapost
