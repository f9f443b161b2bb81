// The approved templates an occasion rule may send: the rule's default template and its
// translations (the templates of the same account with the same name), and the choice of one of
// them for a contact's language.
//
// Thread-safety: resolve_occasion_templates uses the caller's connection under the caller's
// database lock; choose_occasion_template is pure.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "application/occasions/records.h"
#include "application/templates/meta_template_config.h"
#include "domain/app_error.h"
#include "infrastructure/database/sqlite.h"

namespace lumapost::occasions {

// One approved translation of a rule's template.
struct OccasionTemplateVariant {
  std::string id;
  std::string name;
  std::string language_code;  // as stored, e.g. "en_US"
  std::string body;
  // Decoded meta_config_json; the campaign default (numbered, no header, no parameters, no
  // buttons) when the stored text is not such a configuration.
  templates::MetaTemplateConfig meta_config;

  bool operator==(const OccasionTemplateVariant&) const = default;
};

inline constexpr std::string_view kNoApprovedOccasionTemplate = "choose an approved Meta template for this account";

// The default template (it must be of the rule's account, unarchived, reviewed, and approved at
// Meta or never submitted there) followed by every other such template of the account with the
// same name, ordered by language code. CONFLICT kNoApprovedOccasionTemplate when the default is
// not such a template; database failures by their kind. Reads `account_id` and
// `default_template_id` only.
[[nodiscard]] Result<std::vector<OccasionTemplateVariant>> resolve_occasion_templates(db::Connection& db,
                                                                                     const SaveOccasionInput& rule);

// The variant for a contact whose language is `language` ("" when unknown). Without language
// matching, the first (default) variant. With it, the first variant in list order whose language,
// or whose primary subtag, equals the contact's, both compared with '-' read as '_' and without
// letter case; the default when none does. REQUIRES: `variants` is not empty.
const OccasionTemplateVariant& choose_occasion_template(const std::vector<OccasionTemplateVariant>& variants,
                                                        bool match_preferred_language, std::string_view language);

}  // namespace lumapost::occasions
