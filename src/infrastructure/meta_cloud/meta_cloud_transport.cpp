/*
 * Builds the Meta Cloud transport and carries out its account-level operations. Both builders go
 * through make_meta_cloud_transport. It parses the base URL, sets the user agent and body limit on
 * the caller's settings, creates the HTTPS client and joins both into a GraphClient. Credential
 * operations address the SecureStore entry named by meta_credential_key(account_id). Sending calls
 * load that entry through credentials() and message_account().
 */
#include "infrastructure/meta_cloud/meta_cloud_transport.h"


namespace lumapost {

using meta::StoredMetaCredentials;

Result<std::shared_ptr<MetaCloudTransport>> make_meta_cloud_transport(std::shared_ptr<SecureStore> store,
                                                                      std::filesystem::path folder,
                                                                      std::string_view base_url,
                                                                      HttpsClientSettings settings) {
  auto base = Url::parse(base_url);
  if (!base) return fail(AppError::internal("the Meta Graph base URL is invalid"));
  // These two settings are assigned after the caller's, so the test builder cannot change the user
  // agent or the 1,048,576-byte body limit.
  settings.user_agent = std::string(meta::kMetaUserAgent);
  settings.max_body_bytes = meta::kGraphBodyLimit;
  auto http = HttpsClient::create(std::move(settings));
  if (!http) return fail(AppError::internal("the Meta HTTP client could not initialize"));
  // The constructor is private and this function is its friend, so the object is made with new;
  // std::make_shared could not reach the constructor.
  return std::shared_ptr<MetaCloudTransport>(
      new MetaCloudTransport(meta::GraphClient(std::move(*base), std::move(*http)), std::move(folder), std::move(store)));
}

Result<std::shared_ptr<MetaCloudTransport>> build_meta_cloud_client(std::shared_ptr<SecureStore> store,
                                                                    std::filesystem::path attachment_folder) {
  return make_meta_cloud_transport(std::move(store), std::move(attachment_folder), meta::kGraphBaseUrl, {});
}

#ifdef LUMAPOST_TEST_HOOKS
Result<std::shared_ptr<MetaCloudTransport>> build_meta_cloud_client_for_testing(
    std::shared_ptr<SecureStore> store, std::filesystem::path attachment_folder, const GraphEndpointForTesting& endpoint) {
  HttpsClientSettings settings;
  settings.connect_timeout = endpoint.connect_timeout;
  settings.request_timeout = endpoint.request_timeout;
  settings.ca_file_for_testing = endpoint.ca_file;
  return make_meta_cloud_transport(std::move(store), std::move(attachment_folder), endpoint.base_url, std::move(settings));
}
#endif

TransportCapabilities MetaCloudTransport::capabilities(std::string_view) const {
  TransportCapabilities c;
  // The same five capabilities are reported for every account; the account id is not read.
  c.supports_text = c.supports_images = c.supports_video = c.supports_documents = c.supports_voice = true;
  return c;
}

Result<StoredMetaCredentials> MetaCloudTransport::credentials(std::string_view account_id) const {
  return meta::load_meta_credentials(*store_, account_id);
}

Result<meta::MessageAccount> MetaCloudTransport::message_account(std::string_view account_id) const {
  LP_TRY(StoredMetaCredentials creds, credentials(account_id));
  return meta::message_account(graph_, std::move(creds));
}

Result<ConnectionOutcome> MetaCloudTransport::disconnect(std::string_view) {
  // The stored credentials stay, so the account can connect again without entering them.
  return ConnectionOutcome{std::string(kStateDisconnected), std::nullopt};
}

Result<ConnectionOutcome> MetaCloudTransport::reconnect(std::string_view account_id) { return connect(account_id); }

CredentialStatus MetaCloudTransport::credential_status(std::string_view account_id) {
  // A failed get means the store could not be read, and a result holding no value means there is
  // no entry. Because the secret is only wiped and never parsed, a damaged entry still reports
  // ready.
  auto secret = store_->get_secret(meta::meta_credential_key(account_id));
  if (!secret) return CredentialStatus{true, "unconfigured", "SECURE_STORE_UNAVAILABLE"};
  if (!secret->has_value()) return CredentialStatus{true, "unconfigured", "META_CREDENTIALS_MISSING"};
  meta::wipe(**secret);  // present is enough; the entry is not parsed here
  return CredentialStatus{true, "ready", std::nullopt};
}

Status MetaCloudTransport::save_credentials(std::string_view account_id, const MetaCloudCredentials& input) {
  // Invalid input is refused before anything is copied or encoded.
  LP_TRY_STATUS(meta::check_meta_credentials_for_save(input));
  StoredMetaCredentials copy;
  copy.waba_id = input.waba_id;
  copy.phone_number_id = input.phone_number_id;
  copy.graph_api_version = input.graph_api_version;
  copy.access_token = input.access_token;
  LP_TRY(std::string document, meta::encode_stored_meta_credentials(copy));
  auto stored = store_->set_secret(meta::meta_credential_key(account_id), document);
  // The wipe comes before the store result is examined, so the encoded credentials are cleared
  // whether the write succeeded or failed.
  meta::wipe(document);
  if (!stored) return fail(AppError::internal(stored.error()));
  return {};
}

Status MetaCloudTransport::delete_credentials(std::string_view account_id) {
  // A store failure surfaces as an internal error carrying the store's own error.
  auto deleted = store_->delete_secret(meta::meta_credential_key(account_id));
  if (!deleted) return fail(AppError::internal(deleted.error()));
  return {};
}

}  // namespace lumapost
