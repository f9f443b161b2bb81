/*
 * Implements the GTK shell handle. Each window and tray operation is run on the main thread
 * through run_on_main_thread and acts on window_ only while it is set. The file-choice methods
 * share run_chooser, which runs a native chooser modally and reports a path, a non-local choice or
 * a cancel. request_exit stores the code and quits the application from a posted main-loop task.
 */
#include "app/shell/gtk_shell_handle.h"

#include "app/shell/main_thread.h"
#include "platform/open_url.h"

namespace lumapost {

void GtkShellHandle::set_main_window(GtkWindow* window) {
  window_ = window;
  if (window) {
    // Clears window_ when GTK destroys the window, so later calls find null and do nothing instead
    // of touching a destroyed widget.
    g_signal_connect(window, "destroy", G_CALLBACK(+[](GtkWidget*, gpointer self) {
                       static_cast<GtkShellHandle*>(self)->window_ = nullptr;
                     }),
                     this);
  }
}

void GtkShellHandle::show_main_window() {
  run_on_main_thread([this] {
    if (window_) gtk_widget_show(GTK_WIDGET(window_));
  });
}

void GtkShellHandle::hide_main_window() {
  run_on_main_thread([this] {
    if (window_) gtk_widget_hide(GTK_WIDGET(window_));
  });
}

void GtkShellHandle::minimize_main_window() {
  run_on_main_thread([this] {
    if (window_) gtk_window_iconify(window_);
  });
}

void GtkShellHandle::reveal_main_window() {
  run_on_main_thread([this] {
    if (!window_) return;
    gtk_window_deiconify(window_);
    gtk_widget_show(GTK_WIDGET(window_));
    gtk_window_present(window_);
  });
}

bool GtkShellHandle::main_window_visible() const {
  // Reported as visible when there is no window; capturing by reference holds because
  // run_on_main_thread waits for the work to finish.
  bool visible = true;
  run_on_main_thread([&] {
    if (window_) visible = gtk_widget_get_visible(GTK_WIDGET(window_));
  });
  return visible;
}

bool GtkShellHandle::main_window_minimized() const {
  bool minimized = false;
  run_on_main_thread([&] {
    GdkWindow* gdk = window_ ? gtk_widget_get_window(GTK_WIDGET(window_)) : nullptr;
    // Without a realised GdkWindow the window counts as not minimised.
    if (gdk) minimized = (gdk_window_get_state(gdk) & GDK_WINDOW_STATE_ICONIFIED) != 0;
  });
  return minimized;
}

void GtkShellHandle::refresh_tray() {
  run_on_main_thread([this] {
    if (tray_refresh_) tray_refresh_();
  });
}

namespace {

std::optional<std::string> path_of(OpenFileChoice choice) {
  if (choice.kind != OpenFileChoice::Kind::kPath) return std::nullopt;
  return std::move(choice.path);
}

}  // namespace

OpenFileChoice GtkShellHandle::run_chooser(GtkFileChooserAction action, const FileDialogOptions& options) {
  // Stays cancelled unless the dialog answers ACCEPT.
  OpenFileChoice chosen = OpenFileChoice::cancelled();
  run_on_main_thread([&] {
    GtkFileChooserNative* chooser =
        gtk_file_chooser_native_new(options.title.c_str(), window_, action, nullptr, nullptr);
    GtkFileChooser* as_chooser = GTK_FILE_CHOOSER(chooser);
    if (action == GTK_FILE_CHOOSER_ACTION_SAVE) {
      gtk_file_chooser_set_do_overwrite_confirmation(as_chooser, TRUE);
      // Overwrite confirmation and the default name apply only to save dialogs.
      if (options.default_name) gtk_file_chooser_set_current_name(as_chooser, options.default_name->c_str());
    }
    for (const FileFilter& f : options.filters) {
      GtkFileFilter* filter = gtk_file_filter_new();
      gtk_file_filter_set_name(filter, f.name.c_str());
      for (const std::string& ext : f.extensions) gtk_file_filter_add_pattern(filter, ("*." + ext).c_str());
      gtk_file_chooser_add_filter(as_chooser, filter);  // takes the floating reference
    }
    if (gtk_native_dialog_run(GTK_NATIVE_DIALOG(chooser)) == GTK_RESPONSE_ACCEPT) {
      if (char* path = gtk_file_chooser_get_filename(as_chooser)) {
        chosen = OpenFileChoice::chosen(path);
        g_free(path);
      } else {
        chosen = OpenFileChoice::not_local();
      }
    }
    g_object_unref(chooser);
  });
  return chosen;
}

std::optional<std::string> GtkShellHandle::save_file_dialog(const FileDialogOptions& options) {
  // The path-only wrappers turn both a cancel and a non-local choice into nullopt; the
  // choose_file_* methods keep the two apart.
  return path_of(run_chooser(GTK_FILE_CHOOSER_ACTION_SAVE, options));
}

std::optional<std::string> GtkShellHandle::open_file_dialog(const FileDialogOptions& options) {
  return path_of(run_chooser(GTK_FILE_CHOOSER_ACTION_OPEN, options));
}

OpenFileChoice GtkShellHandle::choose_file_to_open(const FileDialogOptions& options) {
  return run_chooser(GTK_FILE_CHOOSER_ACTION_OPEN, options);
}

OpenFileChoice GtkShellHandle::choose_file_to_save(const FileDialogOptions& options) {
  return run_chooser(GTK_FILE_CHOOSER_ACTION_SAVE, options);
}

std::optional<std::string> GtkShellHandle::pick_folder_dialog(const FileDialogOptions& options) {
  return path_of(run_chooser(GTK_FILE_CHOOSER_ACTION_SELECT_FOLDER, options));
}

std::expected<void, std::string> GtkShellHandle::open_url(const std::string& url) {
  return launch_default_for_uri(url);
}

void GtkShellHandle::request_exit(int code) {
  exit_code_.store(code);
  // Posted rather than run directly, so a caller on the main thread returns before the application
  // quits; exit_code_ is stored first, so it already holds the code when the loop ends.
  post_to_main_thread([app = app_] { g_application_quit(G_APPLICATION(app)); });
}

}  // namespace lumapost
