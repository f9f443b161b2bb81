// `AudienceRow`: one prospective recipient of a campaign, as the audience resolution makes it and
// the filters and the classification read it.
//
// A row's variables are the values its placeholders render from: some 25 keys for a contact (the
// contact's fields, the hidden filter keys beginning with "_", and "custom." plus each custom field
// key), the pasted ones for pasted and imported rows. An audience holds up to 50,000 rows, so the
// variables are flat vectors kept sorted by key, not a tree or hash map per row, and the keys of
// a contact's own fields are constants referred to, not copied.
//
// Thread-safety: plain values.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace lumapost::campaigns {

class AudienceVariables {
 public:
  AudienceVariables() = default;
  // Variables holding every key of `fixed_keys`, each with an empty value to be filled through
  // fixed_value(). REQUIRES: the keys are distinct, in ascending byte order, and outlive these
  // variables and their copies (a constant table).
  explicit AudienceVariables(std::span<const std::string_view> fixed_keys)
      : fixed_keys_(fixed_keys), fixed_values_(fixed_keys.size()) {}

  // The value of the `i`th fixed key.
  [[nodiscard]] std::string& fixed_value(std::size_t i) { return fixed_values_[i]; }
  // Sets `key` to `value`, replacing an earlier value of the same key.
  void set(std::string key, std::string value);
  // As set(), writing into the storage of an earlier value of `key`: for one set of variables
  // reused row after row.
  void assign(std::string_view key, std::string_view value);
  // Sets `key` only when it has no value yet.
  void set_if_missing(std::string_view key, std::string_view value);
  // The value of `key` (exact, case-sensitive), or null.
  [[nodiscard]] const std::string* find(std::string_view key) const;

  // Room for `n` keys besides the fixed ones.
  void reserve(std::size_t n) { extra_.reserve(n); }
  // Every (key, value) pair, in ascending byte order of the keys.
  [[nodiscard]] std::vector<std::pair<std::string_view, std::string_view>> entries() const;
  [[nodiscard]] std::size_t size() const { return fixed_values_.size() + extra_.size(); }

  // The same keys with the same values, however they are held.
  bool operator==(const AudienceVariables& other) const { return entries() == other.entries(); }

 private:
  using Entry = std::pair<std::string, std::string>;
  [[nodiscard]] std::string* find_fixed(std::string_view key);
  [[nodiscard]] const std::string* find_fixed(std::string_view key) const;

  // A contact row carries the same two dozen keys as every other row, so those are referred to
  // in one constant table and only their values are held here; an audience holds up to 50,000
  // rows, and each row's bytes are fresh memory the allocator must fault in.
  std::span<const std::string_view> fixed_keys_;
  std::vector<std::string> fixed_values_;
  std::vector<Entry> extra_;  // sorted by key; never a fixed key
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
