// A private folder for one test under the system's temporary folder, named by a prefix, the
// process id and the running test, so that parallel runs and tests never share one. It is made
// empty on construction (whatever an earlier, interrupted run left there is removed first) and
// removed with everything in it on destruction.
//
//   class Staging : public TestAppFixture {
//     TestFolder folder_{"lumapost-staging"};
//     const std::filesystem::path& dir_ = folder_.path();
//   };
#pragma once

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <string_view>
#include <system_error>

#include <gtest/gtest.h>

namespace lumapost::testing {

class TestFolder {
 public:
  explicit TestFolder(std::string_view prefix) {
    // A parameterised test's name holds a '/', which would nest the folder.
    std::string test = ::testing::UnitTest::GetInstance()->current_test_info()->name();
    std::replace(test.begin(), test.end(), '/', '-');
    path_ = std::filesystem::temp_directory_path() /
            (std::string(prefix) + "-" + std::to_string(::getpid()) + "-" + test);
    std::filesystem::remove_all(path_);
    std::filesystem::create_directories(path_);
  }
  ~TestFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  TestFolder(const TestFolder&) = delete;
  TestFolder& operator=(const TestFolder&) = delete;

  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

}  // namespace lumapost::testing
