/*
 * Judges each resolved audience row once, in input order, for eligibility, variant and rendered
 * text. `classify_campaign_recipients` normalizes the destination and walks the reason checks. It
 * then assigns a weighted variant via `destination_bucket` and `assigned_variant`, and renders
 * either plain placeholders or the Meta body parameters. A missing value can exclude only a row
 * that was otherwise included. The helpers keep no state; the only shared state is the set of seen
 * destinations within one call.
 */
#include "application/campaigns/preview/recipient_classification.h"

#include <unordered_set>

#include "application/campaigns/campaign_status.h"
#include "application/campaigns/drafts/meta_config_check.h"
#include "application/campaigns/preview/template_render.h"
#include "application/consent/destination.h"
#include "infrastructure/text/text_rules.h"

namespace lumapost::campaigns {
namespace {

constexpr std::uint64_t kFnvOffsetBasis = 0xcbf29ce484222325ULL;
constexpr std::uint64_t kFnvPrime = 0x100000001b3ULL;
constexpr std::size_t kMinDestinationBytes = 8;

// For example, "+1234567" is exactly 8 bytes and passes, while "+123456" and "1234567890" fail.
bool valid_destination(std::string_view normalized) {
  if (normalized.size() < kMinDestinationBytes || normalized.front() != '+') return false;
  for (const char c : normalized.substr(1)) {
    if (c < '0' || c > '9') return false;
  }
  return true;
}

// The variant whose running allocation sum first exceeds the bucket, or none.
const PlannedVariant* assigned_variant(const CampaignVariantPlan& plan, std::uint32_t bucket) {
  // With allocations [30, 50], buckets 0–29 get the first variant, 30–79 the second, and 80–99
  // none. The loop stops at the shorter of the two lists.
  std::uint32_t sum = 0;
  for (std::size_t i = 0; i < plan.variants.size() && i < plan.allocations.size(); ++i) {
    sum += plan.allocations[i];
    if (bucket < sum) return &plan.variants[i];
  }
  return nullptr;
}

// A Meta value counts as missing when the renderer says so or it renders blank.
bool meta_value_missing(std::string_view value, const AudienceVariables& variables) {
  const RenderedText rendered = render_template_variables(value, variables);
  return rendered.missing || trim_unicode(rendered.text).empty();
}

// The Meta path: body parameters substituted by their exact "{{key}}"; header and button values
// only decide the missing flag.
RenderedText render_meta_template(std::string_view source, const templates::MetaTemplateConfig& config,
                                  const AudienceVariables& variables) {
  // Starts from the unrendered source text, so any placeholder that is not a mapped body key stays
  // literal.
  RenderedText out{std::string(source), false};
  for (const templates::MetaTemplateParameterMapping& parameter : config.body_parameters) {
    const RenderedText value = render_template_variables(parameter.value, variables);
    if (value.missing || trim_unicode(value.text).empty()) out.missing = true;
    replace_all(out.text, "{{" + parameter.key + "}}", value.text);
  }
  const templates::MetaTemplateHeaderConfig& header = config.header;
  const auto check = [&](std::string_view value) {
    if (meta_value_missing(value, variables)) out.missing = true;
  };
  if (header.parameter) check(header.parameter->value);
  if (header.type == "location") {
    for (const std::string* value : {&header.latitude, &header.longitude, &header.location_name,
                                     &header.location_address}) {
      check(*value);
    }
  }
  for (const templates::MetaTemplateButtonConfig& button : config.buttons) {
    // A voice-call button with a blank value is not checked, even when `meta_button_needs_value`
    // holds for it.
    const bool blank_call = button.type == "voice_call" && trim_unicode(button.value).empty();
    if (meta_button_needs_value(button) && !blank_call) check(button.value);
    if (button.type == "flow") check(button.flow_action_data);
  }
  return out;
}

}  // namespace

std::uint32_t destination_bucket(std::string_view normalized_destination) {
  std::uint64_t hash = kFnvOffsetBasis;
  for (const char c : normalized_destination) {
    // Bytes go through uint8_t so a high byte is not sign-extended before the XOR.
    hash ^= static_cast<std::uint8_t>(c);
    hash *= kFnvPrime;
  }
  // The full 64-bit hash is reduced modulo 100 before narrowing, so the result is always 0 to 99.
  return static_cast<std::uint32_t>(hash % 100);
}

std::vector<ClassifiedRecipient> classify_campaign_recipients(std::vector<AudienceRow> rows,
                                                              const CampaignDraftInput& draft,
                                                              const CampaignVariantPlan& plan) {
  // A Meta delivery with no body parameters takes the plain rendering path.
  const bool meta_path = draft.delivery_mode == "meta_template" && !draft.meta_template_config.body_parameters.empty();
  const bool warn_unknown = draft.unknown_consent_policy == "warn";
  const bool block_missing = draft.missing_value_behavior == "block";

  std::vector<ClassifiedRecipient> out;
  out.reserve(rows.size());
  // Views into `out`'s strings: reserved above, so they never move.
  std::unordered_set<std::string_view> seen;
  seen.reserve(rows.size());
  for (AudienceRow& row : rows) {
    ClassifiedRecipient& r = out.emplace_back();
    r.normalized_destination = consent::keep_phone_separators_out(trim_unicode(row.destination));
    std::optional<std::string_view> reason;
    if (!valid_destination(r.normalized_destination)) {
      reason = kExclusionInvalid;
    } else if (!seen.insert(r.normalized_destination).second) {
      reason = kExclusionDuplicate;
    } else if (row.suppressed) {
      reason = kExclusionSuppressed;
    } else if (row.consent == AudienceConsent::kOptedOut) {
      reason = kExclusionOptedOut;
    } else if (row.consent == AudienceConsent::kUnknown && !warn_unknown) {
      reason = kExclusionUnknownConsent;
    }
    const PlannedVariant* variant = nullptr;
    // Only rows still included get a bucket; single mode never assigns a variant.
    if (!reason && plan.weighted) {
      variant = assigned_variant(plan, destination_bucket(r.normalized_destination));
      if (variant == nullptr) {
        reason = kExclusionVariantUnassigned;
      } else {
        r.variant_id = variant->id;
        r.variant_name = variant->name;
      }
    }
    // Rows without a variant, including every row excluded before assignment, render from the
    // message body.
    const std::string_view source = variant != nullptr ? std::string_view(variant->body) : draft.message_body;
    RenderedText rendered = meta_path ? render_meta_template(source, draft.meta_template_config, row.variables)
                                      : render_template_variables(source, row.variables);
    // Only an otherwise included row can become "missing_value", which is why such rows keep their
    // variant.
    if (!reason && rendered.missing && block_missing) reason = kExclusionMissingValue;
    r.rendered_body = std::move(rendered.text);
    r.exclusion_reason = reason;
    // Moved last, because the rendering above still reads `row.variables`.
    r.row = std::move(row);
  }
  return out;
}

}  // namespace lumapost::campaigns
