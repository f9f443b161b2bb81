// The ShellHandle of the desktop shell: the GTK main window "main", the tray's refresh, GTK native
// file choosers, the desktop's URL handler and the GtkApplication's exit.
//
// Thread-safety: callable from any thread; GTK work runs on the main thread (see main_thread.h).
#pragma once

#include <gtk/gtk.h>

#include <atomic>
#include <functional>

#include "platform/shell.h"

namespace lumapost {

class GtkShellHandle final : public ShellHandle {
 public:
  explicit GtkShellHandle(GtkApplication* app) : app_(app) {}
  GtkShellHandle(const GtkShellHandle&) = delete;
  GtkShellHandle& operator=(const GtkShellHandle&) = delete;

  // Main thread only: the window that the window operations act on (null: none yet, or closed).
  void set_main_window(GtkWindow* window);
  // Main thread only: what refresh_tray runs (empty: there is no tray, or it is gone).
  void set_tray_refresh(std::function<void()> refresh) { tray_refresh_ = std::move(refresh); }
  int exit_code() const { return exit_code_.load(); }

  bool has_window() const override { return true; }
  void show_main_window() override;
  void hide_main_window() override;
  void minimize_main_window() override;
  void reveal_main_window() override;
  bool main_window_visible() const override;
  bool main_window_minimized() const override;
  void refresh_tray() override;
  std::optional<std::string> save_file_dialog(const FileDialogOptions& options) override;
  std::optional<std::string> open_file_dialog(const FileDialogOptions& options) override;
  OpenFileChoice choose_file_to_open(const FileDialogOptions& options) override;
  OpenFileChoice choose_file_to_save(const FileDialogOptions& options) override;
  std::optional<std::string> pick_folder_dialog(const FileDialogOptions& options) override;
  std::expected<void, std::string> open_url(const std::string& url) override;
  void request_exit(int code) override;

 private:
  // A chosen entry without a local file name (a remote location) is kNotLocal.
  OpenFileChoice run_chooser(GtkFileChooserAction action, const FileDialogOptions& options);

  GtkApplication* app_;
  GtkWindow* window_ = nullptr;  // main thread only; cleared when the window is destroyed
  std::function<void()> tray_refresh_;  // main thread only
  std::atomic<int> exit_code_{0};
};

}  // namespace lumapost
