// ShellHandle: what commands may ask of the running shell: the main window, the tray's texts, the
// native file dialogs, opening a URL in the user's browser, and exit. The desktop shell implements it over
// GTK; runs without a window use HeadlessShellHandle.
//
// Thread-safety: every member may be called from any thread. The GTK implementation runs the
// work on the main thread and waits for it; dialogs block the caller until the user answers.
#pragma once

#include <expected>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace lumapost {

struct FileFilter {
  std::string name;                     // e.g. "Spreadsheets"
  std::vector<std::string> extensions;  // without dots, e.g. {"xlsx", "csv"}
};

struct FileDialogOptions {
  std::string title;
  std::optional<std::string> default_name;  // save dialogs only
  std::vector<FileFilter> filters;
};

class ShellHandle {
 public:
  virtual ~ShellHandle() = default;

  // false for runs without a window; the window operations then do nothing.
  virtual bool has_window() const = 0;
  virtual void show_main_window() = 0;
  virtual void hide_main_window() = 0;
  virtual void minimize_main_window() = 0;
  // Un-minimise, show and focus, in that order; what a second start and the tray's open item do.
  virtual void reveal_main_window() = 0;
  // The main window's state as the window system reports it; a window that cannot be asked
  // counts as visible and not minimised.
  virtual bool main_window_visible() const = 0;
  virtual bool main_window_minimized() const = 0;
  // Rebuilds the tray's texts from the stored preferences and the job counts; failures are
  // discarded (the tray keeps its texts). Nothing when there is no tray.
  virtual void refresh_tray() = 0;

  // The chosen path, or none when the user cancelled (or there is no window to ask over).
  virtual std::optional<std::string> save_file_dialog(const FileDialogOptions& options) = 0;
  virtual std::optional<std::string> open_file_dialog(const FileDialogOptions& options) = 0;
  virtual std::optional<std::string> pick_folder_dialog(const FileDialogOptions& options) = 0;

  // Opens an http(s) or mailto URL with the desktop's default handler; other schemes are refused.
  virtual std::expected<void, std::string> open_url(const std::string& url) = 0;

  // Ends the event loop; the process then exits with `code`.
  virtual void request_exit(int code) = 0;
};

// For runs without a window: window and tray calls do nothing, dialogs answer none, exit calls `on_exit`.
class HeadlessShellHandle final : public ShellHandle {
 public:
  explicit HeadlessShellHandle(std::function<void(int)> on_exit) : on_exit_(std::move(on_exit)) {}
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
  std::expected<void, std::string> open_url(const std::string& url) override;
  void request_exit(int code) override {
    if (on_exit_) on_exit_(code);
  }

 private:
  std::function<void(int)> on_exit_;
};

// Whether `url` may be handed to the desktop's default handler: http, https and mailto only.
bool is_external_url(const std::string& url);

// Hands `url` to the desktop's default handler (both implementations use it).
std::expected<void, std::string> launch_default_for_uri(const std::string& url);

}  // namespace lumapost
