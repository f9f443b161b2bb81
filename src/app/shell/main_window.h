// The main window "main": a GTK window holding the web view with the embedded UI, the command
// bridge and the two schemes; navigation never leaves the UI (outside links open in the browser).
//
// Thread-safety: main thread only.
#pragma once

#include <gtk/gtk.h>

#include <filesystem>

namespace lumapost {

class CommandRunner;

// The window is returned hidden with its page already loading; `runner` must outlive the window.
GtkWindow* create_main_window(GtkApplication* app, CommandRunner* runner, const std::filesystem::path& attachment_dir);

}  // namespace lumapost
