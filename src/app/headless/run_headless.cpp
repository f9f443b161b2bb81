#include "app/headless/run_headless.h"

#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <thread>

#include "app/headless/headless_server.h"
#include "app/headless/session_token.h"
#include "app/setup.h"
#include "commands/invoke.h"
#include "platform/browser_downloads.h"
#include "platform/data_folders.h"
#include "platform/headless_shell.h"

namespace lumapost {
namespace {

sigset_t stop_signals() {
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, SIGINT);
  sigaddset(&set, SIGTERM);
  return set;
}

// Exports wait for the page in the session's runtime folder (private to the user, in memory,
// emptied at logout) where there is one, else in the local data folder.
std::filesystem::path download_parent(const AppRuntime& runtime) {
  if (auto folder = absolute_environment_path(process_environment, "XDG_RUNTIME_DIR")) return *folder / kAppIdentifier;
  return runtime.local_dir;
}

}  // namespace

void block_stop_signals() {
  sigset_t set = stop_signals();
  pthread_sigmask(SIG_BLOCK, &set, nullptr);
}

int run_headless(const CliOptions& options) {
  auto runtime = setup_application(SetupOptions{options.data_dir, /*start_worker=*/true});
  if (!runtime) {
    std::fprintf(stderr, "Lumapost: start-up failed: %s\n", app_error_to_setup_error(runtime.error()).c_str());
    return kExitStartFailed;
  }
  // An exit the program asks for (confirm_app_exit) ends the run as a stop signal does, with
  // the asked status, after the reply is written.
  auto downloads = BrowserDownloads::create(download_parent(**runtime), *(*runtime)->state->clock);
  if (!downloads) {
    std::fprintf(stderr, "Lumapost: start-up failed: %s\n", app_error_to_setup_error(downloads.error()).c_str());
    return kExitStartFailed;
  }
  std::atomic<int> exit_code = kExitOk;
  HeadlessShellHandle shell(
      [&exit_code](int code) {
        exit_code = code;
        ::kill(::getpid(), SIGTERM);
      },
      downloads->get());
  CommandRunner runner(CommandEnv{(*runtime)->state.get(), (*runtime)->worker.get(), &shell, false});
  std::string token = make_session_token();
  HeadlessServer server(runner, token, {}, downloads->get());
  auto port = server.bind(options.port);
  if (!port) {
    std::fprintf(stderr, "Lumapost: %s\n", format_app_error(port.error()).c_str());
    return kExitStartFailed;
  }
  std::atomic<bool> ended = false;
  std::thread serving([&server, &ended] {
    if (!server.serve()) ::kill(::getpid(), SIGTERM);  // wakes the waiting main thread
    ended = true;
  });
  // Announce only once serving: a stop signal that came earlier would otherwise be lost.
  while (!server.is_running() && !ended) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  // The token goes into this one line only (the page takes it from the address fragment).
  std::printf("Lumapost listening on http://127.0.0.1:%u/#token=%s\n", static_cast<unsigned>(*port), token.c_str());
  std::fflush(stdout);
  token.assign(token.size(), '0');

  sigset_t set = stop_signals();
  int received = 0;
  sigwait(&set, &received);
  server.stop();
  serving.join();
  return exit_code;
}

}  // namespace lumapost
