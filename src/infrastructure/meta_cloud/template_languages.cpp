/*
 * Holds the accepted template language codes and checks a code against them after trimming;
 * check_meta_template_language turns a miss into a VALIDATION_ERROR.
 */
#include "infrastructure/meta_cloud/template_languages.h"

#include <algorithm>

#include "infrastructure/text/text_rules.h"

namespace lumapost::meta {

// Region variants use an underscore, as in "en_US"; the declared size here and in the header must
// agree.
const std::array<std::string_view, 111> kMetaTemplateLanguages{
    "af",    "sq",    "ar",    "ar_EG", "ar_AE", "ar_LB", "ar_MA", "ar_QA", "az",    "be_BY", "bn",    "bn_IN",
    "bg",    "ca",    "zh_CN", "zh_HK", "zh_TW", "hr",    "cs",    "da",    "prs_AF", "nl",   "nl_BE", "en",
    "en_GB", "en_US", "en_AE", "en_AU", "en_CA", "en_GH", "en_IE", "en_IN", "en_JM", "en_MY", "en_NZ", "en_QA",
    "en_SG", "en_UG", "en_ZA", "et",    "fil",   "fi",    "fr",    "fr_BE", "fr_CA", "fr_CH", "fr_CI", "fr_MA",
    "ka",    "de",    "de_AT", "de_CH", "el",    "gu",    "ha",    "he",    "hi",    "hu",    "id",    "ga",
    "it",    "ja",    "kn",    "kk",    "rw_RW", "ko",    "ky_KG", "lo",    "lv",    "lt",    "mk",    "ms",
    "ml",    "mr",    "nb",    "ps_AF", "fa",    "pl",    "pt_BR", "pt_PT", "pa",    "ro",    "ru",    "sr",
    "si_LK", "sk",    "sl",    "es",    "es_AR", "es_CL", "es_CO", "es_CR", "es_DO", "es_EC", "es_HN", "es_MX",
    "es_PA", "es_PE", "es_ES", "es_UY", "sw",    "sv",    "ta",    "te",    "th",    "tr",    "uk",    "ur",
    "uz",    "vi",    "zu",
};

bool is_meta_template_language(std::string_view code) {
  std::string_view trimmed = trim_unicode(code);
  // Linear search with exact byte comparison: " en_US " matches after trimming, but "en_us" or
  // "en-US" does not.
  return std::find(kMetaTemplateLanguages.begin(), kMetaTemplateLanguages.end(), trimmed) != kMetaTemplateLanguages.end();
}

Status check_meta_template_language(std::string_view code) {
  if (is_meta_template_language(code)) return {};
  return fail(AppError::validation("the Meta template language code is invalid"));
}

}  // namespace lumapost::meta
