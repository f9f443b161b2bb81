/*
 * Uploads a managed attachment to the phone number's media endpoint, then sends a media message
 * that refers to the returned id. upload_message_media resolves and opens the file and checks the
 * MIME type, phone-number id and API version before making any request. It then posts a multipart
 * form whose file part reads from the open file. send_media_as checks the destination and the
 * attachment table first, so an unsupported type or size costs no upload. It then builds the
 * payload and posts it through post_message_payload.
 */
#include "infrastructure/meta_cloud/media_messages.h"

#include "infrastructure/meta_cloud/media_rules.h"
#include "infrastructure/meta_cloud/meta_cloud_transport.h"
#include "infrastructure/meta_cloud/meta_text.h"
#include "infrastructure/meta_cloud/outbound_messages.h"
#include "infrastructure/text/text_rules.h"

namespace lumapost::meta {

Result<std::string> upload_message_media(const GraphClient& graph, const std::filesystem::path& folder,
                                         const StoredMetaCredentials& creds, const MessagingAttachment& attachment) {
  LP_TRY(std::filesystem::path file_path, resolve_managed_attachment(folder, attachment));
  LP_TRY(FileSource file, FileSource::open(file_path));
  if (!is_valid_content_type(attachment.mime_type)) return fail(AppError::validation("the attachment MIME type is invalid"));
  LP_TRY_STATUS(check_meta_id(creds.phone_number_id, "phone-number"));
  LP_TRY_STATUS(validate_graph_api_version(creds.graph_api_version));
  LP_TRY(Url url, graph.resolve(creds.graph_api_version + "/" + creds.phone_number_id + "/media",
                                "the Meta media URL is invalid"));
  MultipartBody form;
  form.parts.emplace_back(MultipartTextPart{"messaging_product", "whatsapp"});
  // The file part keeps a pointer to the local FileSource, which must stay open until the request
  // below returns. The declared length is byte_size, which resolve_managed_attachment has already
  // matched against the file on disk.
  form.parts.emplace_back(
      MultipartFilePart{"file", attachment.original_file_name, attachment.mime_type, &file, attachment.byte_size});
  LP_TRY(UploadMediaResponse answer,
         graph.request<UploadMediaResponse>(HttpMethod::kPost, url, creds.access_token, std::move(form)));
  // An id that is empty after trimming counts as a failed answer; a usable id is returned
  // untrimmed.
  if (trim_unicode(answer.id).empty()) return fail(AppError::transport_unavailable("META_RESPONSE_MISSING_MEDIA_ID"));
  return std::move(answer.id);
}

}  // namespace lumapost::meta

namespace lumapost {

Result<OutboundSendReceipt> MetaCloudTransport::send_media(const OutboundMediaMessage& message) {
  LP_TRY(meta::MessageAccount account, message_account(message.account_id));
  return send_media_as(account, message);
}

Result<OutboundSendReceipt> MetaCloudTransport::send_media_as(const meta::MessageAccount& account,
                                                              const OutboundMediaMessage& message) const {
  const meta::StoredMetaCredentials& creds = account.credentials;
  LP_TRY(std::string to, meta::check_whatsapp_destination(message.destination));
  LP_TRY(meta::MediaSendForm form, meta::check_media_attachment(message.attachment, message.caption));
  LP_TRY(std::string media_id, meta::upload_message_media(graph_, attachment_folder_, creds, message.attachment));
  nlohmann::json media{{"id", media_id}};
  // For an image with a caption, the payload reads
  // {"type":"image","image":{"id":...,"caption":...}}. Only documents carry a filename, and only
  // the audio/ogg row sets voice.
  if (form.message_type == "document") media["filename"] = message.attachment.original_file_name;
  if (form.caption_allowed && !message.caption.empty()) media["caption"] = message.caption;
  if (form.voice) media["voice"] = true;
  nlohmann::json payload{{"messaging_product", "whatsapp"},
                         {"recipient_type", "individual"},
                         {"to", to},
                         {"type", form.message_type},
                         {form.message_type, std::move(media)}};
  return meta::post_message_payload(graph_, account, payload);
}

}  // namespace lumapost
