/*
 * Finds the approved template variants an occasion rule may send and picks one for a contact's
 * language. resolve_occasion_templates first confirms that the rule's default template is usable
 * and reads its name, then lists every usable template of the account under that name, with the
 * default sorted first. choose_occasion_template works only on such a list and falls back to its
 * front.
 */
#include "application/occasions/occasion_templates.h"

#include "application/templates/meta_config_reader.h"
#include "infrastructure/text/text_rules.h"

namespace lumapost::occasions {
namespace {

constexpr char kSelectDefaultTemplateName[] =
    "SELECT name FROM message_templates WHERE id=?1 AND account_id=?2 AND archived_at IS NULL "
    "AND review_status='reviewed' AND (meta_status IS NULL OR upper(meta_status)='APPROVED')";

constexpr char kSelectTemplateVariants[] =
    "SELECT id,name,language_code,body,meta_config_json FROM message_templates WHERE account_id=?1 AND name=?2 "
    "AND archived_at IS NULL AND review_status='reviewed' AND (meta_status IS NULL OR upper(meta_status)='APPROVED') "
    "ORDER BY CASE WHEN id=?3 THEN 0 ELSE 1 END,language_code";

// '-' as '_', ASCII letters lower-cased: language tags are ASCII.
std::string normalise_language(std::string_view text) {
  std::string normalised(text);
  for (char& c : normalised) {
    // For example "en-US" becomes "en_us", so a stored "en_US" and a contact's "en-us" compare
    // equal.
    c = c == '-' ? '_' : ascii_lowercase(c);
  }
  return normalised;
}

// With no '_', find gives npos and substr keeps the whole text: "en" stays "en", while "pt_br"
// gives "pt".
std::string_view primary_subtag(std::string_view normalised) { return normalised.substr(0, normalised.find('_')); }

}  // namespace

Result<std::vector<OccasionTemplateVariant>> resolve_occasion_templates(db::Connection& db,
                                                                       const SaveOccasionInput& rule) {
  LP_TRY(auto name_query, db.prepare(kSelectDefaultTemplateName));
  name_query.bind(1, rule.default_template_id).bind(2, rule.account_id);
  LP_TRY(const bool found, name_query.step());
  // Checked apart from the variant query, so an unusable default fails with CONFLICT instead of
  // listing its same-named translations.
  if (!found) return fail(AppError::conflict(std::string(kNoApprovedOccasionTemplate)));
  const std::string name = name_query.column_text(0);

  LP_TRY(auto query, db.prepare(kSelectTemplateVariants));
  // ?3 only orders the rows: the default first, the rest by language code.
  query.bind(1, rule.account_id).bind(2, name).bind(3, rule.default_template_id);
  std::vector<OccasionTemplateVariant> variants;
  for (;;) {
    LP_TRY(const bool row, query.step());
    if (!row) break;
    OccasionTemplateVariant variant{query.column_text(0), query.column_text(1), query.column_text(2),
                                    query.column_text(3), templates::default_campaign_meta_config()};
    // Unparseable configuration text keeps the default configuration set in the initializer above.
    if (auto config = templates::parse_meta_template_config_json(query.column_text(4)); config.has_value()) {
      variant.meta_config = std::move(*config);
    }
    variants.push_back(std::move(variant));
  }
  return variants;
}

const OccasionTemplateVariant& choose_occasion_template(const std::vector<OccasionTemplateVariant>& variants,
                                                        bool match_preferred_language, std::string_view language) {
  if (!match_preferred_language) return variants.front();
  const std::string contact = normalise_language(language);
  const std::string_view contact_primary = primary_subtag(contact);
  for (const auto& variant : variants) {
    const std::string code = normalise_language(variant.language_code);
    // Both tests run per variant in list order, so for contact "en-US" an earlier "en_GB" wins
    // over a later exact "en_US".
    if (code == contact || primary_subtag(code) == contact_primary) return variant;
  }
  return variants.front();
}

}  // namespace lumapost::occasions
