// Runs the built lumapost binary (LUMAPOST_BINARY) for tests: once to completion, or as a
// headless server that is stopped with SIGTERM.
#pragma once

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>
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
  // Sends `signal` (none: 0) and waits for the exit; the rest of its output and its status.
  ProcessOutput finish(int signal = 0) {
    ProcessOutput result;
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
