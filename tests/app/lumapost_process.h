// Runs the built lumapost binary (LUMAPOST_BINARY) for tests: once to completion, or as a
// headless server that is stopped with SIGTERM.
#pragma once

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

namespace lumapost::testing {

struct ProcessOutput {
  std::string out;
  int exit_code = -1;
};

class LumapostProcess {
 public:
  explicit LumapostProcess(std::vector<std::string> args) {
    int out_pipe[2];
    if (::pipe2(out_pipe, O_CLOEXEC) != 0) return;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out_pipe[1], STDOUT_FILENO);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    args.insert(args.begin(), LUMAPOST_BINARY);
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    if (posix_spawn(&pid_, LUMAPOST_BINARY, &actions, nullptr, argv.data(), environ) != 0) pid_ = -1;
    posix_spawn_file_actions_destroy(&actions);
    ::close(out_pipe[1]);
    out_ = ::fdopen(out_pipe[0], "r");
  }
  ~LumapostProcess() {
    if (pid_ > 0) {
      ::kill(pid_, SIGKILL);
      ::waitpid(pid_, nullptr, 0);
    }
    if (out_) std::fclose(out_);
  }

  // The next line of its standard output, without the line break ("" at the end).
  std::string read_line() {
    std::string line;
    int c;
    while (out_ && (c = std::fgetc(out_)) != EOF && c != '\n') line.push_back(static_cast<char>(c));
    return line;
  }
  // Waits up to `limit` for the process to end by itself: its status (as finish() gives it), or
  // -1 when it still runs.
  int wait_exit(std::chrono::milliseconds limit) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (pid_ > 0) {
      int status = 0;
      const pid_t done = ::waitpid(pid_, &status, WNOHANG);
      if (done == pid_) {
        pid_ = -1;
        return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
      }
      if (std::chrono::steady_clock::now() >= deadline) return -1;
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return -1;
  }
  // Sends `signal` (none: 0) and waits for the exit; the rest of its output and its status.
  ProcessOutput finish(int signal = 0) {
    ProcessOutput result;
    // No process (never spawned, or already reaped): a signal to pid -1 would reach every process.
    if (pid_ <= 0) return result;
    if (signal) ::kill(pid_, signal);
    int c;
    while (out_ && (c = std::fgetc(out_)) != EOF) result.out.push_back(static_cast<char>(c));
    int status = 0;
    ::waitpid(pid_, &status, 0);
    pid_ = -1;
    result.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    return result;
  }

 private:
  pid_t pid_ = -1;
  std::FILE* out_ = nullptr;
};

inline std::filesystem::path fresh_data_dir(const std::string& name) {
  auto dir = std::filesystem::temp_directory_path() / ("lumapost-test-" + name + "-" + std::to_string(::getpid()));
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  return dir;
}

}  // namespace lumapost::testing
