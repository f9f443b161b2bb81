#include "platform/linux/libsecret_store.h"

#include <libsecret/secret.h>

#include <memory>

namespace lumapost {
namespace {

constexpr const char* kUnavailable = "the operating system secure store is unavailable";
constexpr const char* kCouldNotRead = "the operating system secure store could not read the secret";
constexpr const char* kRejected = "the operating system secure store rejected the secret";
constexpr const char* kCouldNotRemove = "the operating system secure store could not remove the secret";

// DONT_MATCH_NAME: items are found by their attributes alone, so entries written by other
// Secret Service clients with the same attributes (secret-tool) are the same entries.
const SecretSchema* schema() {
  static const SecretSchema kSchema = {
      "com.norvane.lumapost.Secret",
      SECRET_SCHEMA_DONT_MATCH_NAME,
      {
          {"service", SECRET_SCHEMA_ATTRIBUTE_STRING},
          {"account", SECRET_SCHEMA_ATTRIBUTE_STRING},
          {nullptr, SECRET_SCHEMA_ATTRIBUTE_STRING},
      },
      0, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr};
  return &kSchema;
}

struct GObjectUnref {
  void operator()(gpointer object) const { g_object_unref(object); }
};
struct HashTableUnref {
  void operator()(GHashTable* table) const { g_hash_table_unref(table); }
};
struct SecretValueUnref {
  void operator()(SecretValue* value) const { secret_value_unref(value); }
};
// Frees a GError on scope exit; the message is never part of a result (it may name the entry).
struct ErrorSlot {
  GError* error = nullptr;
  ~ErrorSlot() { g_clear_error(&error); }
  bool failed() const { return error != nullptr; }
};

using ServicePtr = std::unique_ptr<SecretService, GObjectUnref>;
using AttributesPtr = std::unique_ptr<GHashTable, HashTableUnref>;

// A private connection to the Secret Service with a transfer session, or null.
ServicePtr open_service() {
  ErrorSlot slot;
  SecretService* service =
      secret_service_open_sync(SECRET_TYPE_SERVICE, nullptr, SECRET_SERVICE_OPEN_SESSION, nullptr, &slot.error);
  if (slot.failed()) {
    if (service != nullptr) g_object_unref(service);
    return nullptr;
  }
  return ServicePtr(service);
}

AttributesPtr attributes_for(std::string_view name) {
  const std::string account(name);
  return AttributesPtr(secret_attributes_build(schema(), "service", std::string(kSecureStoreService).c_str(),
                                               "account", account.c_str(), nullptr));
}

}  // namespace

std::expected<void, std::string> LibsecretStore::set_secret(std::string_view name, std::string_view secret) {
  ServicePtr service = open_service();
  if (!service) return std::unexpected(kRejected);
  // secret_value_new copies into libsecret's secure memory and wipes it on the last unref.
  std::unique_ptr<SecretValue, SecretValueUnref> value(
      secret_value_new(secret.data(), static_cast<gssize>(secret.size()), "text/plain"));
  const std::string label = "Lumapost: " + std::string(name);
  ErrorSlot slot;
  const gboolean stored = secret_service_store_sync(service.get(), schema(), attributes_for(name).get(),
                                                    SECRET_COLLECTION_DEFAULT, label.c_str(), value.get(), nullptr,
                                                    &slot.error);
  if (!stored || slot.failed()) return std::unexpected(kRejected);
  return {};
}

std::expected<std::optional<std::string>, std::string> LibsecretStore::get_secret(std::string_view name) {
  ServicePtr service = open_service();
  if (!service) return std::unexpected(kUnavailable);
  ErrorSlot slot;
  std::unique_ptr<SecretValue, SecretValueUnref> value(
      secret_service_lookup_sync(service.get(), schema(), attributes_for(name).get(), nullptr, &slot.error));
  if (slot.failed()) return std::unexpected(kCouldNotRead);
  if (!value) return std::optional<std::string>{};
  gsize length = 0;
  const gchar* bytes = secret_value_get(value.get(), &length);
  // One allocation of the exact size, so no reallocation leaves a stray copy behind.
  return std::optional<std::string>(std::in_place, bytes, length);
}

std::expected<void, std::string> LibsecretStore::delete_secret(std::string_view name) {
  ServicePtr service = open_service();
  if (!service) return std::unexpected(kUnavailable);
  ErrorSlot slot;
  // FALSE without an error means nothing matched, which is success here.
  secret_service_clear_sync(service.get(), schema(), attributes_for(name).get(), nullptr, &slot.error);
  if (slot.failed()) return std::unexpected(kCouldNotRemove);
  return {};
}

}  // namespace lumapost
