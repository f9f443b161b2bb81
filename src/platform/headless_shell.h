// HeadlessShellHandle: the shell of runs without a window (headless HTTP, --invoke, tests, and the
// commands' fallback when the caller has no shell).
//
// Thread-safety: stateless apart from `on_exit`, which runs on the caller's thread, and the
// downloads, which are thread-safe.
#pragma once

#include <functional>
#include <utility>

#include "platform/shell.h"

namespace lumapost {

class BrowserDownloads;

// For runs without a window: window and tray calls do nothing, dialogs answer none, exit calls `on_exit`.
// With `downloads` (the headless mode, whose page is in a browser), a file to save becomes a
// download there; without (--invoke, tests), there is no page to fetch one and a save is cancelled.
class HeadlessShellHandle final : public ShellHandle {
 public:
  explicit HeadlessShellHandle(std::function<void(int)> on_exit, BrowserDownloads* downloads = nullptr)
      : on_exit_(std::move(on_exit)), downloads_(downloads) {}
  bool has_window() const override { return false; }
  void show_main_window() override {}
  void hide_main_window() override {}
  void minimize_main_window() override {}
  void reveal_main_window() override {}
  bool main_window_visible() const override { return false; }  // there is no window
  bool main_window_minimized() const override { return false; }
  void refresh_tray() override {}  // there is no tray
  // Answers none; test builds answer LUMAPOST_TEST_SAVE_PATH when it is set and not empty.
  std::optional<std::string> save_file_dialog(const FileDialogOptions& options) override;
  std::optional<std::string> open_file_dialog(const FileDialogOptions&) override { return std::nullopt; }
  std::optional<std::string> pick_folder_dialog(const FileDialogOptions&) override { return std::nullopt; }
  // Answers a cancel; test builds answer LUMAPOST_TEST_OPEN_PATH when it is set and not empty: an
  // absolute path is chosen, any other text stands for a choice that is no local file.
  OpenFileChoice choose_file_to_open(const FileDialogOptions& options) override;
  // Answers a cancel; test builds read LUMAPOST_TEST_SAVE_PATH by the same rule as the open dialog.
  OpenFileChoice choose_file_to_save(const FileDialogOptions& options) override;
  // A download of `downloads` at "/downloads/ID"; none without them.
  Result<std::optional<BrowserDownload>> prepare_browser_download(const std::string& file_name) override;
  void withdraw_browser_download(const BrowserDownload& download) override;
  std::expected<void, std::string> open_url(const std::string& url) override;
  void request_exit(int code) override {
    if (on_exit_) on_exit_(code);
  }

 private:
  std::function<void(int)> on_exit_;
  BrowserDownloads* downloads_;
};

}  // namespace lumapost
