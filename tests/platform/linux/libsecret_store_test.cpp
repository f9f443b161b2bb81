// Runs against the real Secret Service of the session bus (scripts/run-tests starts a private bus
// with an unlocked gnome-keyring); skipped when there is no session bus.
#include "platform/linux/libsecret_store.h"

#include <cstdlib>
#include <random>
#include <thread>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace lumapost {
namespace {

using ::testing::Optional;

// Entry names unique to this run, so a developer's own keyring is never touched.
std::string unique_name(const char* base) {
  // A random_device value keeps names apart across runs and between the threads of the concurrent
  // test.
  std::random_device random;
  return std::string("lumapost-test-") + base + "-" + std::to_string(random());
}

class LibsecretStoreTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Without a session bus address there is no store to reach, so every fixture test is skipped.
    if (std::getenv("DBUS_SESSION_BUS_ADDRESS") == nullptr) GTEST_SKIP() << "no session bus";
  }
  LibsecretStore store_;
};

TEST_F(LibsecretStoreTest, SetsReplacesGetsAndDeletes) {
  const std::string name = unique_name("entry");
  // Both calls must succeed with an empty expected; the second replaces the first value under the
  // same name.
  ASSERT_EQ(store_.set_secret(name, "first"), (std::expected<void, std::string>{}));
  // Built with an explicit length of 11, so the embedded NUL and the bytes after it must be stored
  // and read back whole.
  ASSERT_EQ(store_.set_secret(name, std::string("se\0cret \xE2\x9C\x93", 11)), (std::expected<void, std::string>{}));
  auto secret = store_.get_secret(name);
  ASSERT_TRUE(secret.has_value()) << secret.error();
  EXPECT_THAT(*secret, Optional(std::string("se\0cret \xE2\x9C\x93", 11)));
  ASSERT_TRUE(store_.delete_secret(name).has_value());
  // After deletion a read succeeds with no value rather than failing.
  EXPECT_EQ(store_.get_secret(name), (std::expected<std::optional<std::string>, std::string>{std::nullopt}));
}

TEST_F(LibsecretStoreTest, MissingEntryIsNoneAndDeletingItSucceeds) {
  const std::string name = unique_name("missing");
  EXPECT_EQ(store_.get_secret(name), (std::expected<std::optional<std::string>, std::string>{std::nullopt}));
  // Deleting an entry that never existed is not an error.
  EXPECT_TRUE(store_.delete_secret(name).has_value());
}

TEST_F(LibsecretStoreTest, EntriesAreSeparateByNameAndCallersDoNotInterfere) {
  std::vector<std::string> names;
  for (int i = 0; i < 4; ++i) names.push_back(unique_name("concurrent"));
  std::vector<std::thread> threads;
  std::vector<bool> ok(names.size());
  for (std::size_t i = 0; i < names.size(); ++i) {
    threads.emplace_back([&, i] {
      // Each thread uses its own store and its own name and runs set, get and delete in order. The
      // results are read only after every thread has joined.
      LibsecretStore store;
      ok[i] = store.set_secret(names[i], "secret-" + std::to_string(i)).has_value() &&
              store.get_secret(names[i]) ==
                  std::expected<std::optional<std::string>, std::string>{"secret-" + std::to_string(i)} &&
              store.delete_secret(names[i]).has_value();
    });
  }
  for (auto& thread : threads) thread.join();
  for (std::size_t i = 0; i < names.size(); ++i) EXPECT_TRUE(ok[i]) << names[i];
}

// In a fresh process (death-test machinery), with the session bus pointed nowhere, every call
// fails with its exact text.
TEST(LibsecretStoreUnavailable, ReportsTheExactTexts) {
  // The threadsafe style runs the test afresh in the child, so the changed bus address never
  // reaches this process.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  auto check = [] {
    // Points the bus at a socket path that does not exist, so no call can reach the store.
    setenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/lumapost-test-bus", 1);
    LibsecretStore store;
    // set reports a rejection, while get and delete report that the store is unavailable.
    const bool texts_match =
        store.set_secret("x", "y") == std::expected<void, std::string>(std::unexpect,
                                                                    "the operating system secure store rejected the secret") &&
        store.get_secret("x") == std::expected<std::optional<std::string>, std::string>(
                                     std::unexpect, "the operating system secure store is unavailable") &&
        store.delete_secret("x") ==
            std::expected<void, std::string>(std::unexpect, "the operating system secure store is unavailable");
    // The texts are compared in the child and the result comes back only through the exit code,
    // which is why the output pattern is empty.
    std::exit(texts_match ? 0 : 1);
  };
  EXPECT_EXIT(check(), ::testing::ExitedWithCode(0), "");
}

TEST(WipeSecret, ClearsTheWholeBuffer) {
  // The text is longer than the small-string buffer, so a separately held buffer is what gets
  // checked.
  std::string secret = "a long secret that does not fit the small buffer";
  const char* data = secret.data();
  const std::size_t capacity = secret.capacity();
  wipe_secret(secret);
  EXPECT_TRUE(secret.empty());
  // wipe_secret must empty the string but keep its buffer, so the old pointer is still valid and
  // every byte up to the old capacity must read zero.
  EXPECT_EQ(secret.data(), data);
  for (std::size_t i = 0; i < capacity; ++i) ASSERT_EQ(data[i], '\0') << i;
}

}  // namespace
}  // namespace lumapost
