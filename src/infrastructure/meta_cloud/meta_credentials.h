// StoredMetaCredentials: an account's Meta credentials as kept in the credential store, under
// "messaging-meta-cloud-" + account id, as one compact JSON document with the keys wabaId,
// phoneNumberId, graphApiVersion and accessToken in that order.
//
// The token is a secret: never logged, never returned, never in an error text. Every copy wipes
// its texts when dropped, and every JSON text of the document is wiped once stored or parsed.
//
// Thread-safety: plain values; the functions keep no state.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "domain/app_error.h"
#include "domain/messaging/messaging_types.h"
#include "platform/secure_store.h"

namespace lumapost::meta {

inline constexpr std::string_view kMetaCredentialPrefix = "messaging-meta-cloud-";

std::string meta_credential_key(std::string_view account_id);

struct StoredMetaCredentials {
  std::string waba_id;
  std::string phone_number_id;
  std::string graph_api_version;
  std::string access_token;

  StoredMetaCredentials() = default;
  StoredMetaCredentials(const StoredMetaCredentials&) = default;
  StoredMetaCredentials(StoredMetaCredentials&&) = default;
  StoredMetaCredentials& operator=(const StoredMetaCredentials&) = default;
  StoredMetaCredentials& operator=(StoredMetaCredentials&&) = default;
  ~StoredMetaCredentials();
};

// The compact document; INTERNAL_ERROR "Meta credentials could not be encoded".
[[nodiscard]] Result<std::string> encode_stored_meta_credentials(const StoredMetaCredentials& credentials);
// The document read under the strict record rules, or nullopt.
std::optional<StoredMetaCredentials> parse_stored_meta_credentials(std::string_view document);

// The account's credentials from the store: INTERNAL_ERROR with the store's text when it fails,
// AUTHENTICATION_REQUIRED "Meta credentials are missing" without an entry, and
// AUTHENTICATION_REQUIRED "stored Meta credentials are invalid" for an unreadable entry or one
// whose token holds a control character (it would otherwise reach a request header).
[[nodiscard]] Result<StoredMetaCredentials> load_meta_credentials(SecureStore& store, std::string_view account_id);
// The two halves of `load_meta_credentials`, with its errors: the stored document (the caller
// wipes it), and the credentials read from one.
[[nodiscard]] Result<std::string> fetch_meta_credentials_document(SecureStore& store, std::string_view account_id);
[[nodiscard]] Result<StoredMetaCredentials> read_meta_credentials_document(std::string_view document);

// 20 to 4,096 bytes, no control character; else VALIDATION_ERROR "the Meta access token has an
// invalid shape".
[[nodiscard]] Status check_meta_access_token(std::string_view token);

// The four save rules in order: WABA id, phone-number id, version, token.
[[nodiscard]] Status check_meta_credentials_for_save(const MetaCloudCredentials& credentials);

// Overwrites the text's bytes with zeros.
void wipe(std::string& text);

}  // namespace lumapost::meta
