/*
 * Uploads a template's media sample in two requests and answers with the file handle. The app id,
 * the file's place inside the managed attachment folder and the API version are all checked before
 * anything is sent. The first request opens a session under the app with the file's length and
 * type in its query; the second streams the whole file at offset 0 to that session. The session id
 * and the handle are checked in shape before use.
 */
#include "infrastructure/meta_cloud/template_upload.h"

#include "infrastructure/meta_cloud/media_rules.h"
#include "infrastructure/meta_cloud/meta_text.h"
#include "infrastructure/text/text_rules.h"

namespace lumapost::meta {

Result<std::string> upload_template_media_sample(const GraphClient& graph, const std::filesystem::path& folder,
                                                 const StoredMetaCredentials& creds, std::string_view app_id,
                                                 const MessagingAttachment& sample) {
  LP_TRY_STATUS(check_meta_id(app_id, "app"));
  LP_TRY(std::filesystem::path file_path, resolve_managed_attachment(folder, sample));
  // The version enters the URL; an unchecked one could point the request (and the token) at
  // another host, so it is checked here as everywhere else.
  LP_TRY_STATUS(validate_graph_api_version(creds.graph_api_version));
  LP_TRY(Url session_url,
         graph.resolve(creds.graph_api_version + "/" + std::string(app_id) + "/uploads", "the Meta upload URL is invalid"));
  if (!session_url.append_query_pair("file_length", std::to_string(sample.byte_size)) ||
      !session_url.append_query_pair("file_type", sample.mime_type)) {
    return fail(AppError::internal("the Meta upload URL is invalid"));
  }
  LP_TRY(UploadSessionResponse session,
         graph.request<UploadSessionResponse>(HttpMethod::kPost, session_url, creds.access_token));
  // The session id becomes part of the next URL path, so it must start with "upload:", stay within
  // 4,096 bytes and hold no control character.
  if (session.id.size() < 7 || session.id.size() > 4096 || !session.id.starts_with("upload:") ||
      has_control_character(session.id)) {
    return fail(AppError::transport_unavailable("META_UPLOAD_SESSION_INVALID"));
  }
  LP_TRY(Url transfer_url,
         graph.resolve(creds.graph_api_version + "/" + session.id, "the Meta upload session URL is invalid"));
  LP_TRY(FileSource file, FileSource::open(file_path));
  LP_TRY(UploadHandleResponse handle,
         graph.request<UploadHandleResponse>(HttpMethod::kPost, transfer_url, creds.access_token,
                                             StreamBody{sample.mime_type, &file, sample.byte_size},
                                             {HttpHeader{"file_offset", "0"}}));
  // The handle must be non-blank and at most 16,384 bytes; it is returned untrimmed.
  if (trim_unicode(handle.h).empty() || handle.h.size() > 16'384) {
    return fail(AppError::transport_unavailable("META_UPLOAD_HANDLE_INVALID"));
  }
  return std::move(handle.h);
}

}  // namespace lumapost::meta
