// The command line of the program:
//   lumapost                                     the desktop window
//   lumapost --headless [--data-dir DIR] [--port P]
//   lumapost [--data-dir DIR] --invoke NAME ['JSON']
//   lumapost --version | --help
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <variant>

namespace lumapost {

// Exit statuses. A single-command run exits 0 (result), 1 (command error) or 2 (dispatch failure).
inline constexpr int kExitOk = 0;
inline constexpr int kExitCommandError = 1;
inline constexpr int kExitDispatchFailure = 2;
inline constexpr int kExitDataFolderInUse = 3;
inline constexpr int kExitStartFailed = 4;
inline constexpr int kExitUsage = 64;

struct CliOptions {
  enum class Mode { kDesktop, kHeadless, kInvoke, kVersion, kHelp };
  Mode mode = Mode::kDesktop;
  std::optional<std::filesystem::path> data_dir;
  std::uint16_t port = 0;  // 0: a free port
  std::string invoke_name;
  std::string invoke_args = "{}";
};

// The options, or the usage fault text.
[[nodiscard]] std::variant<CliOptions, std::string> parse_cli(int argc, const char* const* argv);

// Runs the program; answers the exit status.
int run_cli(int argc, const char* const* argv);

}  // namespace lumapost
