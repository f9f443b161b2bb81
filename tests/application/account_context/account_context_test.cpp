/*
 * Tests loading and saving the workspace account context, which pairs an optional active account
 * with an inbox scope. With nothing stored, loading returns no account with scope "all" and
 * persists that default. Loading replaces an active account that has been removed with another
 * account, or with none. Saving validates the scope and the account, trims the id, and writes
 * "account_context.changed" audit rows whose redacted summary holds only the scope.
 */
#include <gtest/gtest.h>

#include "application/account_context/account_context.h"
#include "application/accounts/account_fixture.h"
#include "commands/accounts/accounts_json.h"

namespace lumapost::testing {
namespace {

class AccountContextTest : public AccountsTest {
 protected:
  // Counts only context-change audit rows, so registering or removing accounts in the same test
  // does not change the totals.
  std::int64_t audits() { return count("SELECT count(*) FROM audit_events WHERE event_type = 'account_context.changed'"); }
};

TEST_F(AccountContextTest, NoAccountsReadsAllAndStoresIt) {
  EXPECT_THAT(load_account_context(state_), IsOkAndHolds(AccountContext{std::nullopt, "all"}));
  // The coalesce turns a NULL account into '-'. "-/all" therefore proves the default was written
  // to the table with no account, not merely returned.
  EXPECT_EQ(text("SELECT coalesce(active_account_id, '-') || '/' || inbox_scope FROM workspace_account_context"),
            "-/all");
  EXPECT_EQ(audits(), 0);
}

TEST_F(AccountContextTest, LoadRepairsARemovedActiveAccount) {
  const auto first = scripted_account();
  // Advancing the clock gives the two accounts distinct creation times, so their order is fixed.
  clock_->advance(1);
  const auto second = scripted_account();
  ASSERT_THAT(save_workspace_account_context(state_, {second, "all"}), IsOkAndHolds(AccountContext{second, "all"}));
  ASSERT_THAT(remove_account(state_, second, true), IsOk());
  // The stored active account no longer exists, so loading substitutes the remaining one. Once no
  // account remains, it falls back to no account.
  EXPECT_THAT(load_account_context(state_), IsOkAndHolds(AccountContext{first, "all"}));
  ASSERT_THAT(remove_account(state_, first, true), IsOk());
  EXPECT_THAT(load_account_context(state_), IsOkAndHolds(AccountContext{std::nullopt, "all"}));
  // Only one change audit is expected, across one save and two load-time repairs.
  EXPECT_EQ(audits(), 1);
}

TEST_F(AccountContextTest, SaveChecksScopeAndAccount) {
  // Scope matching is case-sensitive, so "All" is refused.
  EXPECT_THAT(save_workspace_account_context(state_, {std::nullopt, "All"}),
              IsError(ErrorKind::kValidation, "invalid account scope"));
  // A blank id counts as no account. While no accounts exist, scope "active" is accepted without
  // one.
  EXPECT_THAT(save_workspace_account_context(state_, {"  ", "active"}),
              IsOkAndHolds(AccountContext{std::nullopt, "active"}));
  const auto id = scripted_account();
  // Once an account exists, the same blank-id request is refused.
  EXPECT_THAT(save_workspace_account_context(state_, {"  ", "active"}),
              IsError(ErrorKind::kValidation, "an active account is required"));
  EXPECT_THAT(save_workspace_account_context(state_, {"missing", "active"}), IsErrorKind(ErrorKind::kNotFound));
  // Whitespace around the id is trimmed before lookup and storage.
  EXPECT_THAT(save_workspace_account_context(state_, {" " + id + " ", "active"}),
              IsOkAndHolds(AccountContext{id, "active"}));
  // Saving the unchanged context is still accepted. With it there are three accepted saves,
  // matching the three expected change audits.
  ASSERT_THAT(save_workspace_account_context(state_, {id, "active"}), IsOk());
  EXPECT_EQ(audits(), 3);
  // The newest change audit's summary carries the scope but not the account id.
  EXPECT_EQ(text("SELECT summary_json_redacted FROM audit_events WHERE event_type = 'account_context.changed' "
                 "ORDER BY occurred_at DESC, id DESC"),
            R"({"accountScope":"active"})");
  // The JSON form uses camelCase keys and puts the active account id before the scope.
  EXPECT_EQ(to_json_text(AccountContext{id, "active"}), R"({"activeAccountId":")" + id + R"(","accountScope":"active"})");
}

}  // namespace
}  // namespace lumapost::testing
