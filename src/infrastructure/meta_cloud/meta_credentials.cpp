/*
 * Stores, reads and checks an account's Meta credentials. Saving goes through
 * check_meta_credentials_for_save and then encode_stored_meta_credentials. Loading fetches the
 * store entry, parses it under the strict record rules and refuses a token that holds a control
 * character. The JSON trees and the fetched document hold secrets, so they are zeroed with
 * libsodium once their values are copied out, and a credentials object zeroes its four fields when
 * destroyed.
 */
#include "infrastructure/meta_cloud/meta_credentials.h"

#include <sodium.h>

#include <nlohmann/json.hpp>

#include "infrastructure/meta_cloud/graph_errors.h"
#include "infrastructure/meta_cloud/meta_text.h"
#include "infrastructure/meta_cloud/strict_json.h"
#include "infrastructure/text/text_rules.h"

namespace lumapost::meta {

void wipe(std::string& text) { sodium_memzero(text.data(), text.size()); }

std::string meta_credential_key(std::string_view account_id) {
  return std::string(kMetaCredentialPrefix) + std::string(account_id);
}

StoredMetaCredentials::~StoredMetaCredentials() {
  wipe(waba_id);
  wipe(phone_number_id);
  wipe(graph_api_version);
  wipe(access_token);
}

Result<std::string> encode_stored_meta_credentials(const StoredMetaCredentials& c) {
  nlohmann::ordered_json document;
  document["wabaId"] = c.waba_id;
  document["phoneNumberId"] = c.phone_number_id;
  document["graphApiVersion"] = c.graph_api_version;
  document["accessToken"] = c.access_token;
  // Starts as the failure so that a throwing dump leaves it in place; the tree is wiped on both
  // paths.
  Result<std::string> out = fail(AppError::internal("Meta credentials could not be encoded"));
  try {
    out = document.dump();
  } catch (const std::exception&) {
    // Text that is not UTF-8 cannot be written as JSON; the default error stands.
  }
  // Every value in this tree is a string, so get_ref cannot throw; the returned text itself still
  // holds the token.
  for (auto& [key, value] : document.items()) wipe(value.get_ref<std::string&>());
  return out;
}

std::optional<StoredMetaCredentials> parse_stored_meta_credentials(std::string_view document) {
  auto value = parse_strict_json(document);
  if (!value) return std::nullopt;
  std::optional<StoredMetaCredentials> out;
  // Extra keys are ignored, a repeated named key refuses the document, and each of the four fields
  // must be a non-null string.
  if (auto f = RecordFields::open(*value, {"wabaId", "phoneNumberId", "graphApiVersion", "accessToken"})) {
    StoredMetaCredentials c;
    if (read_required(*f, 0, c.waba_id) && read_required(*f, 1, c.phone_number_id) &&
        read_required(*f, 2, c.graph_api_version) && read_required(*f, 3, c.access_token)) {
      out = std::move(c);
    }
  }
  // Runs whether or not the read succeeded; the strings moved into out are separate and keep their
  // bytes.
  wipe_json_strings(*value);
  return out;
}

Result<std::string> fetch_meta_credentials_document(SecureStore& store, std::string_view account_id) {
  auto secret = store.get_secret(meta_credential_key(account_id));
  if (!secret) return fail(AppError::internal(secret.error()));
  // The store call succeeded but holds no entry under the key.
  if (!secret->has_value()) return fail(AppError::authentication_required("Meta credentials are missing"));
  return std::move(**secret);
}

Result<StoredMetaCredentials> read_meta_credentials_document(std::string_view document) {
  auto credentials = parse_stored_meta_credentials(document);
  if (!credentials || has_control_character(credentials->access_token)) {
    return fail(AppError::authentication_required("stored Meta credentials are invalid"));
  }
  return std::move(*credentials);
}

Result<StoredMetaCredentials> load_meta_credentials(SecureStore& store, std::string_view account_id) {
  LP_TRY(std::string document, fetch_meta_credentials_document(store, account_id));
  auto credentials = read_meta_credentials_document(document);
  wipe(document);
  return credentials;
}

Status check_meta_access_token(std::string_view token) {
  // The limits count bytes, not code points.
  if (token.size() < 20 || token.size() > 4096 || has_control_character(token)) {
    return fail(AppError::validation("the Meta access token has an invalid shape"));
  }
  return {};
}

Status check_meta_credentials_for_save(const MetaCloudCredentials& c) {
  LP_TRY_STATUS(check_meta_id(c.waba_id, "WABA"));
  LP_TRY_STATUS(check_meta_id(c.phone_number_id, "phone-number"));
  LP_TRY_STATUS(validate_graph_api_version(c.graph_api_version));
  return check_meta_access_token(c.access_token);
}

}  // namespace lumapost::meta
