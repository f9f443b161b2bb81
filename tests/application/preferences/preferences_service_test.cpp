/*
 * Tests save_preferences_record and load_preferences against the test application's database and a
 * recording desktop fake. A save validates the new record first, then reads the stored one and
 * compares the two. It applies launch-at-startup and then notifications through the desktop only
 * when they change, and finally rewrites both the app_settings and consent_settings rows with the
 * clock's time. A failure in any step undoes the earlier desktop change and writes nothing.
 * Loading neither validates values nor falls back when the row is missing.
 */
#include "application/preferences/preferences_service.h"

#include <gmock/gmock.h>

#include "application/preferences/preferences_json.h"
#include "support/expected_matchers.h"
#include "support/named_case.h"
#include "support/test_app.h"

namespace lumapost {
namespace {

using ::lumapost::testing::CaseName;
using ::lumapost::testing::NamedCase;

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using ::testing::StartsWith;
using testing::IsError;
using testing::IsErrorKind;
using testing::IsOk;
using testing::IsOkAndHolds;
using Operation = testing::RecordingDesktop::Operation;

// Text of the seeded row, used to show that a failed save left the document untouched.
constexpr const char* kDefaultsJson =
    R"({"locale":"en","theme":"system","currency":"MYR","notifications":false,"unknownConsentPolicy":"exclude",)"
    R"("dateFormat":"system","attachmentDownloadPolicy":"manual","launchAtStartup":false,"closeBehavior":"tray"})";

// The test application with its default rows written at time 1, so a test can tell an untouched
// row from a rewritten one.
class PreferencesFixture : public testing::TestAppFixture {
 protected:
  PreferencesFixture() : TestAppFixture(1) {}

  std::string StoredDocument() { return text("SELECT value_json FROM app_settings WHERE key = 'preferences'"); }
  std::int64_t StoredAt() { return count("SELECT updated_at FROM app_settings WHERE key = 'preferences'"); }
  std::string ConsentPolicy() { return text("SELECT unknown_consent_policy FROM consent_settings"); }
  std::int64_t ConsentAt() { return count("SELECT updated_at FROM consent_settings"); }
};

class PreferencesService : public PreferencesFixture {
 protected:
  // Parses the argument with the same reader used for stored rows, so its missing members take
  // defaults. If parsing fails, the expectation fails and a default-constructed Preferences is
  // saved so the test can still run.
  Result<Preferences> SaveJson(const char* argument) {
    auto read = read_preferences(argument);
    EXPECT_TRUE(read.has_value());
    return save_preferences_record(state_, read.value_or(Preferences{}));
  }
  Result<Preferences> Load() { return load_preferences(*state_.db->lock()); }
};

TEST_F(PreferencesService, PartialArgumentSavesDefaultsForEveryOtherMember) {
  // Stored values differ from the defaults, so a fallback to them would show.
  exec(R"(UPDATE app_settings SET value_json = '{"theme":"dark","currency":"USD","closeBehavior":"quit"}')");
  // Moving the clock makes any rewritten row show 5000 instead of the seed time 1.
  clock_->set(5'000);
  Preferences expected = default_preferences();
  expected.locale = "ms-MY";
  // Only locale is named, so theme, currency and closeBehavior revert to defaults rather than
  // keeping the stored dark/USD/quit.
  EXPECT_THAT(SaveJson(R"({"locale":"ms-MY"})"), IsOkAndHolds(expected));
  EXPECT_EQ(StoredDocument(),
            R"({"locale":"ms-MY","theme":"system","currency":"MYR","notifications":false,)"
            R"("unknownConsentPolicy":"exclude","dateFormat":"system","attachmentDownloadPolicy":"manual",)"
            R"("launchAtStartup":false,"closeBehavior":"tray"})");
  EXPECT_EQ(StoredAt(), 5'000);
  // The consent row is rewritten too, even though its policy stays "exclude".
  EXPECT_EQ(ConsentAt(), 5'000);
  EXPECT_THAT(Load(), IsOkAndHolds(expected));
}

TEST_F(PreferencesService, InvalidValueTouchesNothing) {
  // An unreadable stored row would fail the save, so the row is not even read.
  exec(R"(UPDATE app_settings SET value_json = '{"locale":"en","locale":"en"}')");
  // Theme and currency are both invalid, and theme is the first failing check reported. The stored
  // row holds a duplicate key, which would give a kInternal error if it were read, so validation
  // must run before the stored row is read.
  EXPECT_THAT(SaveJson(R"({"locale":"zh-CN","theme":"blue","currency":"myr","launchAtStartup":true})"),
              IsError(ErrorKind::kValidation, "unsupported theme"));
  EXPECT_THAT(desktop_->calls(), IsEmpty());
}

// The argument equals the stored record, so no setting changes and the adapter is never called,
// yet both rows still take the new time.
TEST_F(PreferencesService, ResavingTheStoredRecordCallsNoAdapterButRewritesBothRows) {
  // The stored document and the consent row are both set to "warn" so the two agree.
  exec(R"(UPDATE app_settings SET value_json = json_set(value_json, '$.notifications', json('true'),
          '$.launchAtStartup', json('true'), '$.unknownConsentPolicy', 'warn'))");
  exec("UPDATE consent_settings SET unknown_consent_policy = 'warn'");
  clock_->set(9'000);
  auto stored = Load();
  ASSERT_THAT(stored, IsOk());
  EXPECT_THAT(save_preferences_record(state_, *stored), IsOkAndHolds(*stored));
  EXPECT_THAT(desktop_->calls(), IsEmpty());
  EXPECT_EQ(StoredAt(), 9'000);
  EXPECT_EQ(ConsentPolicy(), "warn");
  EXPECT_EQ(ConsentAt(), 9'000);
}

TEST_F(PreferencesService, CopiesTheConsentPolicyAndTurningNotificationsOffCallsNothing) {
  // Notifications start on, so switching them off needs no adapter call, while the policy is still
  // copied into consent_settings.
  exec(R"(UPDATE app_settings SET value_json = json_set(value_json, '$.notifications', json('true')))");
  EXPECT_THAT(SaveJson(R"({"unknownConsentPolicy":"block","notifications":false})"), IsOk());
  EXPECT_EQ(ConsentPolicy(), "block");
  EXPECT_THAT(desktop_->calls(), IsEmpty());
}

TEST_F(PreferencesService, AppliesLaunchAtStartupAndNotificationsBeforeStoring) {
  EXPECT_THAT(SaveJson(R"({"launchAtStartup":true,"notifications":true})"), IsOk());
  EXPECT_THAT(desktop_->calls(), ElementsAre("set_launch_at_startup(true)", "ensure_notifications_available()"));
  // Launch goes from true back to false and is applied, whereas notifications going from on to off
  // triggers nothing.
  EXPECT_THAT(SaveJson(R"({})"), IsOk());  // launch off again; notifications off calls nothing
  EXPECT_THAT(desktop_->calls(), ElementsAre("set_launch_at_startup(true)", "ensure_notifications_available()",
                                             "set_launch_at_startup(false)"));
}

TEST_F(PreferencesService, UnavailableNotificationsPutLaunchAtStartupBackAndStoreNothing) {
  // Launch is applied first, so when notifications fail it must be set back to false.
  desktop_->fail(Operation::kEnsureNotifications, "no notification service");
  EXPECT_THAT(SaveJson(R"({"launchAtStartup":true,"notifications":true})"),
              IsError(ErrorKind::kConflict, "no notification service"));
  EXPECT_THAT(desktop_->calls(), ElementsAre("set_launch_at_startup(true)", "ensure_notifications_available()",
                                             "set_launch_at_startup(false)"));
  EXPECT_EQ(StoredDocument(), kDefaultsJson);
  // updated_at still holds the seed time 1, showing that no write happened.
  EXPECT_EQ(StoredAt(), 1);
}

TEST_F(PreferencesService, RollBackFailureIsIgnoredInFavourOfTheOriginalError) {
  // The first launch call succeeds and the undo call fails, yet the notifications error is still
  // the one returned. The three calls are set true, ensure, and set false.
  desktop_->fail(Operation::kSetLaunchAtStartup, "autostart folder is read-only", /*after_successes=*/1);
  desktop_->fail(Operation::kEnsureNotifications, "no notification service");
  EXPECT_THAT(SaveJson(R"({"launchAtStartup":true,"notifications":true})"),
              IsError(ErrorKind::kConflict, "no notification service"));
  EXPECT_EQ(desktop_->calls().size(), 3u);
}

// A launch failure is reported as kInternal, whereas a notifications failure is kConflict, and the
// save stops before the notifications call.
TEST_F(PreferencesService, RefusedLaunchRegistrationIsInternalAndStopsBeforeNotifications) {
  desktop_->fail(Operation::kSetLaunchAtStartup, "cannot write autostart entry");
  EXPECT_THAT(SaveJson(R"({"launchAtStartup":true,"notifications":true})"),
              IsError(ErrorKind::kInternal, "cannot write autostart entry"));
  EXPECT_THAT(desktop_->calls(), ElementsAre("set_launch_at_startup(true)"));
  EXPECT_EQ(StoredDocument(), kDefaultsJson);
}

TEST_F(PreferencesService, FailedWriteRollsBackBothRowsThenLaunchAtStartup) {
  // The second statement of the write fails, after the first has changed app_settings.
  exec("CREATE TRIGGER refuse BEFORE UPDATE ON consent_settings BEGIN SELECT RAISE(ABORT, 'refused'); END");
  EXPECT_THAT(SaveJson(R"({"launchAtStartup":true,"unknownConsentPolicy":"warn"})"),
              IsErrorKind(ErrorKind::kDatabase));
  EXPECT_THAT(desktop_->calls(), ElementsAre("set_launch_at_startup(true)", "set_launch_at_startup(false)"));
  EXPECT_EQ(StoredDocument(), kDefaultsJson);
  EXPECT_EQ(ConsentPolicy(), "exclude");
  EXPECT_FALSE(state_.db->lock()->in_transaction());
}

struct CorruptRow : NamedCase<CorruptRow> {
  const char* stored;
  const char* detail_start;
};

class PreferencesCorruptRow : public PreferencesFixture, public ::testing::WithParamInterface<CorruptRow> {};

TEST_P(PreferencesCorruptRow, FailsEverySaveBeforeAnySideEffect) {
  // The corrupt text is bound as a parameter, so its quotes and duplicate keys go into the row
  // verbatim.
  auto statement = state_.db->lock()->prepare("UPDATE app_settings SET value_json = ?1");
  ASSERT_THAT(statement, IsOk());
  ASSERT_THAT(statement->bind(1, GetParam().stored).run(), IsOk());
  // Each argument would lead to a different outcome (no change, a launch call, a notifications
  // call), and every one must fail with kInternal before any desktop call.
  for (const char* argument : {R"({})", R"({"launchAtStartup":true})", R"({"notifications":true})"}) {
    auto saved = save_preferences_record(state_, *read_preferences(argument));
    ASSERT_THAT(saved, IsErrorKind(ErrorKind::kInternal)) << argument;
    EXPECT_THAT(saved.error().detail(), StartsWith(GetParam().detail_start)) << argument;
  }
  EXPECT_THAT(desktop_->calls(), IsEmpty());
  EXPECT_EQ(StoredDocument(), GetParam().stored);
}

INSTANTIATE_TEST_SUITE_P(
    Table, PreferencesCorruptRow,
    ::testing::Values(
        CorruptRow{"Duplicate", R"({"locale":"en","locale":"ms-MY"})",
                   "invalid stored preferences: duplicate field `locale`"},
        CorruptRow{"WrongType", R"({"launchAtStartup":"yes"})",
                   "invalid stored preferences: invalid type: string, expected a boolean for field `launchAtStartup`"},
        CorruptRow{"NotAnObject", "[]", "invalid stored preferences: invalid type: array"}),
    CaseName());

// Load keeps the unsupported "blue", ignores "legacy" and fills every other member from the
// defaults.
TEST_F(PreferencesService, LoadKeepsOutOfRangeValuesAndDefaultsMissingMembers) {
  exec(R"(UPDATE app_settings SET value_json = '{"theme":"blue","legacy":true}')");
  Preferences expected = default_preferences();
  expected.theme = "blue";
  EXPECT_THAT(Load(), IsOkAndHolds(expected));
}

// Without the preferences row, both load and save fail with kDatabase, and the save makes no
// desktop call.
TEST_F(PreferencesService, MissingRowIsADatabaseErrorWithoutFallback) {
  exec("DELETE FROM app_settings");
  EXPECT_THAT(Load(), IsErrorKind(ErrorKind::kDatabase));
  EXPECT_THAT(SaveJson(R"({"launchAtStartup":true})"), IsErrorKind(ErrorKind::kDatabase));
  EXPECT_THAT(desktop_->calls(), IsEmpty());
}

}  // namespace
}  // namespace lumapost
