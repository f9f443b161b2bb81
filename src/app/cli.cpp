/*
 * Turns the command line into CliOptions and runs the chosen mode. parse_cli reads the flags in
 * one pass and answers either the options or a usage message. run_cli prints version or help
 * itself, hands the desktop mode to the shell, and for headless and single-command runs first
 * resolves the roaming data folder and takes its advisory lock before any database is opened.
 * run_invoke then builds the application without a worker, posts one command, blocks for its
 * reply, prints the reply's JSON and maps its kind to the exit status.
 */
#include "app/cli.h"

#include "app/shell/run_desktop.h"
#include "platform/data_folders.h"

#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <future>
#include <string_view>

#include "app/headless/run_headless.h"
#include "app/setup.h"
#include "commands/invoke.h"
#include "platform/data_folder_lock.h"

namespace lumapost {
namespace {

// Printed after every usage fault and for --help.
constexpr const char* kUsage =
    "usage: lumapost [--data-dir DIR]\n"
    "       lumapost --headless [--data-dir DIR] [--port P]\n"
    "       lumapost [--data-dir DIR] --invoke NAME ['JSON']\n";

// The folder set-up will use, for the advisory lock, taken before set-up opens the database.
// The roaming folder holds the database, so it is the one a process locks.
std::optional<std::filesystem::path> data_folder(const CliOptions& options) {
  // Resolves the folders from --data-dir or the defaults; nullopt here makes run_cli exit with
  // status 4.
  auto folders = resolve_data_folders(options.data_dir);
  if (!folders) return std::nullopt;
  return folders->roaming;
}

int run_invoke(const CliOptions& options) {
  // No background worker is started: this run serves one command and exits.
  auto runtime = setup_application(SetupOptions{options.data_dir, /*start_worker=*/false});
  if (!runtime) {
    std::fprintf(stderr, "Lumapost: start-up failed: %s\n", format_app_error(runtime.error()).c_str());
    return kExitStartFailed;
  }
  InvokeReply reply;
  {
    // The runner lives only in this block, so it is destroyed once the reply is taken and before
    // anything is printed.
    CommandRunner runner(CommandEnv{(*runtime)->state.get(), (*runtime)->worker.get(), nullptr, false});
    std::promise<InvokeReply> answered;
    auto future = answered.get_future();
    // The callback fulfils the promise, and future.get() blocks this thread until the runner calls
    // it.
    runner.post(options.invoke_name, options.invoke_args, [&](InvokeReply r) { answered.set_value(std::move(r)); });
    reply = future.get();
  }
  std::printf("%s\n", reply.json.c_str());
  switch (reply.kind) {
    case InvokeReply::Kind::kResult: return kExitOk;
    case InvokeReply::Kind::kCommandError: return kExitCommandError;
    case InvokeReply::Kind::kDispatchFailure: return kExitDispatchFailure;
  }
  // Reached only when the reply kind holds a value outside the three enumerators.
  return kExitDispatchFailure;
}

}  // namespace

std::variant<CliOptions, std::string> parse_cli(int argc, const char* const* argv) {
  CliOptions options;
  bool mode_set = false;
  // The first mode flag wins: a later --headless or --invoke is a usage fault, but a later
  // --version or --help is ignored because its false answer is dropped, so --headless --version
  // still runs headless.
  auto set_mode = [&](CliOptions::Mode mode) -> bool {
    if (mode_set) return false;
    options.mode = mode;
    mode_set = true;
    return true;
  };
  for (int i = 1; i < argc; ++i) {
    std::string_view arg = argv[i];
    // Takes the following argument as this flag's value and steps past it; nullptr when the flag
    // is the last argument.
    auto next = [&]() -> const char* { return i + 1 < argc ? argv[++i] : nullptr; };
    if (arg == "--data-dir" || arg.starts_with("--data-dir=")) {
      // Both --data-dir DIR and --data-dir=DIR are accepted; a missing or empty value is a fault,
      // and a repeated flag keeps the last folder.
      const char* value = arg == "--data-dir" ? next() : argv[i] + std::string_view("--data-dir=").size();
      if (value == nullptr || *value == '\0') return std::string("--data-dir needs a folder");
      options.data_dir = std::filesystem::path(value);
    } else if (arg == "--port" || arg.starts_with("--port=")) {
      const char* value = arg == "--port" ? next() : argv[i] + std::string_view("--port=").size();
      std::string_view text = value ? value : "";
      unsigned port = 0;
      // from_chars takes only digits, so -1, +80, 80x and an empty value all fail, and 70000 fails
      // the range check; 0 passes and means a free port.
      auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), port);
      if (text.empty() || ec != std::errc() || end != text.data() + text.size() || port > 65535)
        return std::string("--port needs a number from 0 to 65535");
      options.port = static_cast<std::uint16_t>(port);
    } else if (arg == "--headless") {
      if (!set_mode(CliOptions::Mode::kHeadless)) return std::string("choose one of --headless and --invoke");
    } else if (arg == "--invoke") {
      if (!set_mode(CliOptions::Mode::kInvoke)) return std::string("choose one of --headless and --invoke");
      const char* name = next();
      if (name == nullptr) return std::string("--invoke needs a command name");
      options.invoke_name = name;
      // The JSON is optional and is taken only when the next argument does not start with --, so
      // --invoke ping --data-dir D keeps the default {}.
      if (i + 1 < argc && !std::string_view(argv[i + 1]).starts_with("--")) options.invoke_args = argv[++i];
    } else if (arg == "--version") {
      set_mode(CliOptions::Mode::kVersion);
    } else if (arg == "--help" || arg == "-h") {
      set_mode(CliOptions::Mode::kHelp);
    } else {
      return "unknown option " + std::string(arg);
    }
  }
  return options;
}

int run_cli(int argc, const char* const* argv) {
  auto parsed = parse_cli(argc, argv);
  if (auto* fault = std::get_if<std::string>(&parsed)) {
    std::fprintf(stderr, "lumapost: %s\n%s", fault->c_str(), kUsage);
    return kExitUsage;
  }
  const CliOptions& options = std::get<CliOptions>(parsed);
  switch (options.mode) {
    case CliOptions::Mode::kVersion: std::puts("Lumapost 0.1.0"); return kExitOk;
    case CliOptions::Mode::kHelp: std::fputs(kUsage, stdout); return kExitOk;
    case CliOptions::Mode::kDesktop:
      // The single-instance guard of the desktop shell decides which process owns the folder: a
      // second start hands over to the first and exits.
      return run_desktop(SetupOptions{options.data_dir, /*start_worker=*/true}, argc, const_cast<char**>(argv));
    case CliOptions::Mode::kHeadless:
    case CliOptions::Mode::kInvoke: break;
  }
  // Signals are blocked before any thread starts, so that the headless mode alone receives them.
  if (options.mode == CliOptions::Mode::kHeadless) block_stop_signals();
  auto folder = data_folder(options);
  if (!folder) {
    std::fprintf(stderr, "Lumapost: no data folder: set HOME or pass --data-dir\n");
    return kExitStartFailed;
  }
  // The lock is held until this function returns, which covers the whole headless server or single
  // command started below.
  auto lock = DataFolderLock::acquire(*folder);
  if (!lock) {
    // A conflict means another process holds the lock and exits with status 3; any other lock
    // failure exits with 4.
    if (lock.error().kind() == ErrorKind::kConflict) {
      std::fprintf(stderr, "Lumapost: the data folder %s is in use by another Lumapost process\n", folder->c_str());
      return kExitDataFolderInUse;
    }
    std::fprintf(stderr, "Lumapost: cannot lock the data folder %s: %s\n", folder->c_str(),
                 format_app_error(lock.error()).c_str());
    return kExitStartFailed;
  }
  return options.mode == CliOptions::Mode::kHeadless ? run_headless(options) : run_invoke(options);
}

}  // namespace lumapost
