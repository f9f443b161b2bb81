/*
 * Tests save_consent_policy, which writes the unknown-contact policy into two stores: the
 * consent_settings row of workspace 'local' and the unknownConsentPolicy field of the
 * 'preferences' JSON in app_settings. The save helper advances the clock by 1000 ms after each
 * call, so every save has its own timestamp. The tests check both stores, the consent audit rows
 * and the sync pass counter.
 */
#include "application/consent/consent_policy.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "application/consent/consent_test_support.h"
#include "application/preferences/preferences_service.h"
#include "support/expected_matchers.h"

namespace lumapost::consent {
namespace {

using ::lumapost::testing::IsError;
using ::lumapost::testing::IsOk;
using ::lumapost::testing::IsOkAndHolds;

class ConsentPolicy : public ::lumapost::testing::ConsentTest {
 protected:
  Result<ConsentSettings> save(const std::string& policy) {
    auto saved = save_consent_policy(database(), *clock_, {policy});
    clock_->advance(1000);
    return saved;
  }
  // Joins the policy, the opt-out keywords JSON and updated_at with single spaces, so one string
  // compares the whole row.
  std::string settings_row() {
    return text("SELECT unknown_consent_policy || ' ' || opt_out_keywords_json || ' ' || updated_at "
                "FROM consent_settings WHERE workspace_id = 'local'");
  }
  std::string preferences() {
    return text("SELECT value_json || ' ' || updated_at FROM app_settings WHERE key = 'preferences'");
  }
};

// Saving the same policy twice still updates both stores and audits each time, three audit rows in
// all. The other preference keys keep their values and order, the keywords read back as [] after
// the save, and the sync pass never runs.
TEST_F(ConsentPolicy, SavingWritesBothStoresAndOneAuditRowEvenWhenUnchanged) {
  app_.set_preferences(R"({"closeBehavior":"quit","unknownConsentPolicy":"exclude","locale":"en"})");
  exec("UPDATE consent_settings SET opt_out_keywords_json = '[\"stop\"]'");
  for (const char* policy : {"warn", "warn", "block"}) {
    SCOPED_TRACE(policy);
    const std::int64_t at = clock_->now_ms();
    EXPECT_THAT(save(policy), IsOkAndHolds(ConsentSettings{policy, at}));
    EXPECT_EQ(settings_row(), std::string(policy) + " [] " + std::to_string(at));
    EXPECT_EQ(preferences(), std::string(R"({"closeBehavior":"quit","unknownConsentPolicy":")") + policy +
                                 R"(","locale":"en"})" + " " + std::to_string(at));
    EXPECT_EQ(audit_rows().back(), audit_row("consent.settings_updated", "consent-settings", at));
  }
  EXPECT_EQ(audit_rows().size(), 3u);
  EXPECT_EQ(sync_.calls(), 0);
}

// Only an exact, case-sensitive value is taken, with no trimming. " warn" and "warn " fail just
// like "allow" and the empty string, and neither store nor the audit log changes.
TEST_F(ConsentPolicy, RefusesAnythingButTheExactPolicyAndChangesNothing) {
  const std::string settings = settings_row();
  const std::string stored = preferences();
  for (const char* policy : {"Warn", " warn", "warn ", "", "allow"}) {
    SCOPED_TRACE(policy);
    EXPECT_THAT(save(policy), IsError(ErrorKind::kValidation, kUnknownConsentPolicyInvalid));
  }
  EXPECT_EQ(settings_row(), settings);
  EXPECT_EQ(preferences(), stored);
  EXPECT_TRUE(audit_rows().empty());
}

// With both rows gone, the consent_settings row is written anew, but no preferences row is
// created.
TEST_F(ConsentPolicy, WithoutAPreferencesRowOrASettingsRowTheSaveStillSucceeds) {
  exec("DELETE FROM app_settings WHERE key = 'preferences'; DELETE FROM consent_settings;");
  const std::int64_t at = clock_->now_ms();
  EXPECT_THAT(save("block"), IsOkAndHolds(ConsentSettings{"block", at}));
  EXPECT_EQ(settings_row(), "block [] " + std::to_string(at));
  EXPECT_EQ(count("SELECT count(*) FROM app_settings WHERE key = 'preferences'"), 0);
}

// Either path keeps the other in step: a consent save shows up in load_preferences, and a
// save_preferences_record change shows up in consent_settings.
TEST_F(ConsentPolicy, BothStoresAgreeWhicheverSideWasSavedLast) {
  ASSERT_THAT(save("warn"), IsOk());
  auto current = load_preferences(*database().lock());
  ASSERT_THAT(current, IsOk());
  EXPECT_EQ(current->unknown_consent_policy, "warn");

  Preferences edited = *current;
  edited.unknown_consent_policy = "block";
  ASSERT_THAT(save_preferences_record(state_, edited), IsOk());
  EXPECT_EQ(text("SELECT unknown_consent_policy FROM consent_settings"), "block");

  ASSERT_THAT(save("exclude"), IsOk());
  current = load_preferences(*database().lock());
  ASSERT_THAT(current, IsOk());
  EXPECT_EQ(current->unknown_consent_policy, "exclude");
}

}  // namespace
}  // namespace lumapost::consent
