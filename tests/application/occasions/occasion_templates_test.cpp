// Which templates a rule may send, and which one a contact gets.
#include "application/occasions/occasion_templates.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "application/occasions/occasion_fixture.h"

namespace lumapost::occasions {
namespace {

using lumapost::testing::IsError;
using lumapost::testing::IsOk;

// The variants differ only in their language, and their ids are built from it, so the language
// code of the result is enough to tell which one was picked.
OccasionTemplateVariant variant(const std::string& language) {
  return {"t-" + language, "greeting", language, "Hello", templates::default_campaign_meta_config()};
}

// From the cases: "ms-MY" and "MS" match "ms" through the primary subtag or regardless of case,
// and "zh_cn" matches "zh_CN" exactly. "zh-TW" has a hyphen, so it does not match "zh_TW" exactly;
// it falls to the primary subtag "zh", where "zh_CN" comes first in list order. "fr", "" and any
// case with match false fall back to the first variant, "en_US".
TEST(ChooseOccasionTemplate, MatchesExactLanguageOrPrimarySubtagInListOrder) {
  const std::vector<OccasionTemplateVariant> variants{variant("en_US"), variant("ms"), variant("zh_CN"),
                                                      variant("zh_TW")};
  const struct {
    const char* language;
    bool match;
    const char* chosen;
  } kCases[] = {
      {"ms-MY", true, "ms"},  {"EN", true, "en_US"},    {"zh_cn", true, "zh_CN"}, {"fr", true, "en_US"},
      {"", true, "en_US"},    {"zh-TW", true, "zh_CN"}, {"en_GB", true, "en_US"}, {"MS", true, "ms"},
      {"ms", false, "en_US"}, {"zh_TW", false, "en_US"},
  };
  for (const auto& c : kCases) {
    // The trace labels each failure with its input language and match flag, because all the cases
    // share one EXPECT.
    SCOPED_TRACE(std::string(c.language) + (c.match ? " matched" : " not matched"));
    EXPECT_EQ(choose_occasion_template(variants, c.match, c.language).language_code, c.chosen);
  }
}

class ResolveOccasionTemplates : public testing::OccasionDatabase {
 protected:
  // Another template of account-1 named "Birthday wishes" in `language`, usable unless `update`.
  void translation(const std::string& id, const std::string& language, const std::string& update = "") {
    // The template starts from usable_template_sql, so it is usable unless the extra SET fragment
    // spoils it. The fragment is appended after the language_code assignment in the same UPDATE.
    exec(testing::usable_template_sql(id) + "UPDATE message_templates SET language_code = '" + language + "'" +
         (update.empty() ? "" : ", " + update) + " WHERE id = '" + id + "';");
  }
};

// Of the six translations, only t-zh (left as seeded) and t-en (lowercase "approved") survive. A
// rejected Meta status, an archive time, a draft review status or a different name each drop one.
// The default template, in "ms", comes first even though both survivors were added after it. The
// survivors follow as en_US and then zh_CN, the reverse of the order they were inserted in.
TEST_F(ResolveOccasionTemplates, DefaultFirstThenApprovedTranslationsByLanguage) {
  translation("t-zh", "zh_CN");
  translation("t-en", "en_US", "meta_status = 'approved'");
  translation("t-rejected", "ar", "meta_status = 'REJECTED'");
  translation("t-archived", "de", "archived_at = 1");
  translation("t-unreviewed", "fr", "review_status = 'draft'");
  translation("t-renamed", "it", "name = 'Other'");
  // An unknown key in meta_config_json gives the default campaign meta config, while a readable
  // parameterFormat is kept, as the last two checks show.
  exec("UPDATE message_templates SET meta_config_json = '{\"unexpected\":true}' WHERE id = 't-zh';"
       "UPDATE message_templates SET meta_config_json = '{\"parameterFormat\":\"named\"}' WHERE id = 't-en';");
  auto variants = resolve_occasion_templates(*db_, testing::valid_draft());
  ASSERT_THAT(variants, IsOk());
  std::vector<std::string> languages;
  for (const auto& v : *variants) languages.push_back(v.language_code);
  EXPECT_EQ(languages, (std::vector<std::string>{"ms", "en_US", "zh_CN"}));
  EXPECT_EQ((*variants)[0].id, "template-1");
  EXPECT_EQ((*variants)[0].body, "Happy birthday");
  EXPECT_EQ((*variants)[1].meta_config.parameter_format, "named");
  EXPECT_EQ((*variants)[2].meta_config, templates::default_campaign_meta_config());
}

// The default template alone decides usability. A PENDING default gives a conflict even though a
// usable en_US translation exists.
TEST_F(ResolveOccasionTemplates, UnusableDefaultIsAConflictEvenWithUsableTranslations) {
  translation("t-en", "en_US");
  exec("UPDATE message_templates SET meta_status = 'PENDING' WHERE id = 'template-1';");
  EXPECT_THAT(resolve_occasion_templates(*db_, testing::valid_draft()),
              IsError(ErrorKind::kConflict, "choose an approved Meta template for this account"));
}

}  // namespace
}  // namespace lumapost::occasions
