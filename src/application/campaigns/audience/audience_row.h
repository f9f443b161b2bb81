// `AudienceRow`: one prospective recipient of a campaign, as the audience resolution makes it and
// the filters and the classification read it.
//
// A row's variables are the values its placeholders render from: some 25 keys for a contact (the
// contact's fields, the hidden filter keys beginning with "_", and "custom." plus each custom field
// key), the pasted ones for pasted and imported rows. An audience holds up to 50,000 rows, so the
// variables are one flat vector kept sorted by key, not a tree or hash map per row.
//
// Thread-safety: plain values.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace lumapost::campaigns {

class AudienceVariables {
 public:
  using Entry = std::pair<std::string, std::string>;

  // Sets `key` to `value`, replacing an earlier value of the same key.
  void set(std::string key, std::string value);
  // Sets `key` only when it has no value yet.
  void set_if_missing(std::string_view key, std::string_view value);
  // The value of `key` (exact, case-sensitive), or null.
  [[nodiscard]] const std::string* find(std::string_view key) const;

  void reserve(std::size_t n) { entries_.reserve(n); }
  // In ascending byte order of the keys.
  [[nodiscard]] const std::vector<Entry>& entries() const { return entries_; }
  [[nodiscard]] std::size_t size() const { return entries_.size(); }

  bool operator==(const AudienceVariables&) const = default;

 private:
  std::vector<Entry> entries_;
};

enum class AudienceConsent : std::uint8_t { kUnknown, kOptedIn, kOptedOut };

// "unknown", "opted_in" or "opted_out".
[[nodiscard]] std::string_view consent_name(AudienceConsent consent);
// Exactly "opted_in" and exactly "opted_out" name themselves; every other text is unknown.
[[nodiscard]] AudienceConsent read_audience_consent(std::string_view stored);

struct AudienceRow {
  // Contact rows: the primary phone (empty when the contact has none); pasted and import rows:
  // the destination exactly as supplied, neither trimmed nor cleaned.
  std::string destination;
  std::string display_name;
  std::optional<std::string> contact_id;  // contact rows only
  AudienceVariables variables;
  bool suppressed = false;  // pasted and import rows: an active suppression of the account
  AudienceConsent consent = AudienceConsent::kUnknown;

  bool operator==(const AudienceRow&) const = default;
};

}  // namespace lumapost::campaigns
