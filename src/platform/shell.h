// ShellHandle: what commands may ask of the running shell: the main window, the tray's texts, the
// native file dialogs (or, for a page in a browser, a download in place of the save dialog),
// opening a URL in the user's browser, and exit. The desktop shell implements it over GTK
// (app/shell/gtk_shell_handle.h); runs without a window use HeadlessShellHandle
// (platform/headless_shell.h). No GTK here: the interface is what the layers below the shell see.
//
// Thread-safety: every member may be called from any thread. The GTK implementation runs the
// work on the main thread and waits for it; dialogs block the caller until the user answers.
#pragma once

#include <expected>
#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "domain/app_error.h"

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

// What an open-file dialog answered: a local path, a cancel, or a chosen entry that is no local
// file (a location the file system cannot name as a path, such as a remote share).
struct OpenFileChoice {
  enum class Kind { kPath, kCancelled, kNotLocal };
  Kind kind = Kind::kCancelled;
  std::string path;  // kPath only

  static OpenFileChoice chosen(std::string path) { return {Kind::kPath, std::move(path)}; }
  static OpenFileChoice cancelled() { return {}; }
  static OpenFileChoice not_local() { return {Kind::kNotLocal, {}}; }
};

// A file saved for the page to download, where the run has no save dialog (the headless mode).
struct BrowserDownload {
  std::string id;
  std::filesystem::path path;  // write the file here
  std::string url;             // the page fetches it from here, once, with its session token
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
  // The open dialog with its three answers told apart. Shells that can only answer a path or
  // none (the default) report none as a cancel.
  virtual OpenFileChoice choose_file_to_open(const FileDialogOptions& options) {
    std::optional<std::string> path = open_file_dialog(options);
    return path ? OpenFileChoice::chosen(std::move(*path)) : OpenFileChoice::cancelled();
  }
  // The save dialog with the same three answers, told apart the same way.
  virtual OpenFileChoice choose_file_to_save(const FileDialogOptions& options) {
    std::optional<std::string> path = save_file_dialog(options);
    return path ? OpenFileChoice::chosen(std::move(*path)) : OpenFileChoice::cancelled();
  }

  // Where a run whose page is in a browser saves a file offered as `file_name`, in place of the
  // save dialog it does not have; none for shells that have a dialog or no page (the default).
  // Filesystem when the place cannot be made.
  [[nodiscard]] virtual Result<std::optional<BrowserDownload>> prepare_browser_download(const std::string& file_name) {
    (void)file_name;
    return std::optional<BrowserDownload>();
  }
  // Deletes a prepared download whose file could not be written.
  virtual void withdraw_browser_download(const BrowserDownload& download) { (void)download; }

  // Opens an http(s) or mailto URL with the desktop's default handler; other schemes are refused.
  virtual std::expected<void, std::string> open_url(const std::string& url) = 0;

  // Ends the event loop; the process then exits with `code`.
  virtual void request_exit(int code) = 0;
};

}  // namespace lumapost
