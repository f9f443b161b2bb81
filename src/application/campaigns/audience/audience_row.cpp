#include "application/campaigns/audience/audience_row.h"

#include <algorithm>

namespace lumapost::campaigns {
namespace {

template <typename Entries>
auto lower_bound_of(Entries& entries, std::string_view key) {
  return std::ranges::lower_bound(entries, key, {}, [](const AudienceVariables::Entry& e) -> std::string_view {
    return e.first;
  });
}

}  // namespace

void AudienceVariables::set(std::string key, std::string value) {
  auto at = lower_bound_of(entries_, key);
  if (at != entries_.end() && at->first == key) {
    at->second = std::move(value);
    return;
  }
  entries_.emplace(at, std::move(key), std::move(value));
}

void AudienceVariables::set_if_missing(std::string_view key, std::string_view value) {
  auto at = lower_bound_of(entries_, key);
  if (at != entries_.end() && at->first == key) return;
  entries_.emplace(at, std::string(key), std::string(value));
}

const std::string* AudienceVariables::find(std::string_view key) const {
  auto at = lower_bound_of(entries_, key);
  if (at == entries_.end() || at->first != key) return nullptr;
  return &at->second;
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
