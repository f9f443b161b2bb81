/*
 * Holds a row's variables in two sorted stores: values parallel to a constant table of fixed keys,
 * searched by binary search, and owned extra pairs kept sorted by inserting at their lower bound.
 * Every write looks in the fixed keys first, so no fixed key enters the extras and entries() can
 * merge the two in one pass. Also maps consent to and from its stored text.
 */
#include "application/campaigns/audience/audience_row.h"

#include <algorithm>
#include <utility>

namespace lumapost::campaigns {
namespace {

// Searches the sorted extras by key alone, viewing each pair's key as a string_view so a
// string_view key compares without building a string.
template <typename Entries>
auto lower_bound_of(Entries& entries, std::string_view key) {
  return std::ranges::lower_bound(entries, key, {}, [](const auto& e) -> std::string_view { return e.first; });
}

}  // namespace

const std::string* AudienceVariables::find_fixed(std::string_view key) const {
  const auto at = std::ranges::lower_bound(fixed_keys_, key);
  if (at == fixed_keys_.end() || *at != key) return nullptr;
  // The values are parallel to the keys, so the key's position is its value's index.
  return &fixed_values_[static_cast<std::size_t>(at - fixed_keys_.begin())];
}

std::string* AudienceVariables::find_fixed(std::string_view key) {
  return const_cast<std::string*>(std::as_const(*this).find_fixed(key));
}

void AudienceVariables::set(std::string key, std::string value) {
  if (std::string* fixed = find_fixed(key)) {
    *fixed = std::move(value);
    return;
  }
  auto at = lower_bound_of(extra_, key);
  if (at != extra_.end() && at->first == key) {
    at->second = std::move(value);
    return;
  }
  // Inserting at the lower bound keeps the extras sorted: with keys a and c, b goes between them.
  extra_.emplace(at, std::move(key), std::move(value));
}

void AudienceVariables::assign(std::string_view key, std::string_view value) {
  if (std::string* fixed = find_fixed(key)) {
    fixed->assign(value);
    return;
  }
  auto at = lower_bound_of(extra_, key);
  if (at != extra_.end() && at->first == key) {
    at->second.assign(value);
    return;
  }
  extra_.emplace(at, std::string(key), std::string(value));
}

void AudienceVariables::set_if_missing(std::string_view key, std::string_view value) {
  if (find_fixed(key) != nullptr) return;
  auto at = lower_bound_of(extra_, key);
  if (at != extra_.end() && at->first == key) return;
  extra_.emplace(at, std::string(key), std::string(value));
}

const std::string* AudienceVariables::find(std::string_view key) const {
  if (const std::string* fixed = find_fixed(key)) return fixed;
  auto at = lower_bound_of(extra_, key);
  if (at == extra_.end() || at->first != key) return nullptr;
  return &at->second;
}

std::vector<std::pair<std::string_view, std::string_view>> AudienceVariables::entries() const {
  std::vector<std::pair<std::string_view, std::string_view>> merged;
  merged.reserve(size());
  std::size_t f = 0;
  auto e = extra_.begin();
  while (f < fixed_keys_.size() || e != extra_.end()) {
    // Takes the fixed key while it sorts first; on a tie the extra would win, but the extras never
    // hold a fixed key.
    if (e == extra_.end() || (f < fixed_keys_.size() && fixed_keys_[f] < e->first)) {
      merged.emplace_back(fixed_keys_[f], fixed_values_[f]);
      ++f;
    } else {
      merged.emplace_back(e->first, e->second);
      ++e;
    }
  }
  return merged;
}

std::string_view consent_name(AudienceConsent consent) {
  switch (consent) {
    case AudienceConsent::kOptedIn:
      return "opted_in";
    case AudienceConsent::kOptedOut:
      return "opted_out";
    case AudienceConsent::kUnknown:
      break;
  }
  return "unknown";
}

AudienceConsent read_audience_consent(std::string_view stored) {
  if (stored == "opted_in") return AudienceConsent::kOptedIn;
  if (stored == "opted_out") return AudienceConsent::kOptedOut;
  return AudienceConsent::kUnknown;
}

}  // namespace lumapost::campaigns
