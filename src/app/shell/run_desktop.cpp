#include "app/shell/run_desktop.h"

#include <glib-unix.h>
#include <gtk/gtk.h>

#include <csignal>
#include <cstdio>

#include "app/legacy_attachments.h"
#include "app/shell/gtk_shell_handle.h"
#include "app/shell/desktop_session.h"
#include "app/shell/main_window.h"
#include "app/shell/tray.h"
#include "app/shell/shell_config.h"
#include "commands/invoke.h"
#include "platform/data_folders.h"
#include "platform/open_url.h"

namespace lumapost {
namespace {

struct DesktopRun {
  SetupOptions options;
  GtkApplication* app = nullptr;
  std::unique_ptr<GtkShellHandle> shell;
  std::unique_ptr<AppRuntime> runtime;
  std::unique_ptr<CommandRunner> runner;
  std::unique_ptr<DesktopSession> session;
  std::unique_ptr<Tray> tray;
  bool setup_failed = false;
};

// Runs once, in the first instance only, when the event loop is ready.
void on_startup(GApplication*, gpointer data) {
  auto& run = *static_cast<DesktopRun*>(data);
  run.shell = std::make_unique<GtkShellHandle>(run.app);
  SetupOptions options = run.options;
  options.shell = run.shell.get();
  // The page and its process start before set-up, hidden, so that WebKit's start overlaps with
  // the database's. No call of the page is taken before set-up has finished: both run on this
  // thread, and the page's calls are read by the event loop once this handler returns.
  GtkWindow* window = nullptr;
  if (auto folders = resolve_data_folders(options.data_dir)) {
    run.runner = std::make_unique<CommandRunner>(CommandEnv{nullptr, nullptr, run.shell.get(), /*has_window=*/true});
    window = create_main_window(run.app, run.runner.get(), managed_attachment_dir(folders->roaming));
  }
  auto runtime = setup_application(options);
  if (!runtime) {
    std::fprintf(stderr, "Failed to setup app: %s\n", app_error_to_setup_error(runtime.error()).c_str());
    run.setup_failed = true;
    if (window) gtk_widget_destroy(GTK_WIDGET(window));
    return;
  }
  run.runtime = std::move(*runtime);
  const CommandEnv env{run.runtime->state.get(), run.runtime->worker.get(), run.shell.get(), /*has_window=*/true};
  if (run.runner) {
    run.runner->set_context(env);
  } else {
    // Set-up found the data folder where the early look did not.
    run.runner = std::make_unique<CommandRunner>(env);
    window = create_main_window(run.app, run.runner.get(), managed_attachment_dir(run.runtime->roaming_dir));
  }
  gtk_widget_show(GTK_WIDGET(window));
  run.shell->set_main_window(window);
  run.session = std::make_unique<DesktopSession>(*run.runtime->state, *run.shell, run.runtime->worker_hooks);
  g_signal_connect(window, "delete-event", G_CALLBACK(+[](GtkWidget*, GdkEvent*, gpointer session) -> gboolean {
                     return static_cast<DesktopSession*>(session)->handle_close_requested() ? FALSE : TRUE;
                   }),
                   run.session.get());
  g_signal_connect(window, "focus-out-event", G_CALLBACK(+[](GtkWidget*, GdkEvent*, gpointer session) -> gboolean {
                     static_cast<DesktopSession*>(session)->handle_focus_lost();
                     return FALSE;
                   }),
                   run.session.get());
  // The tray's texts are computed once here and after each close request; a failure at start-up
  // ends the start.
  auto model = build_tray(*run.runtime->state);
  if (!model) {
    std::fprintf(stderr, "Failed to setup app: %s\n", app_error_to_setup_error(model.error()).c_str());
    run.setup_failed = true;
    return;
  }
  run.tray = std::make_unique<Tray>([session = run.session.get()](std::string_view id) { session->handle_tray_item(id); });
  run.tray->refresh(*model);
  run.shell->set_tray_refresh([&run] {
    if (auto refreshed = build_tray(*run.runtime->state)) run.tray->refresh(*refreshed);
  });
}

// The first start, and every later start of a second instance, which lands here in the first.
void on_activate(GApplication* app, gpointer data) {
  auto& run = *static_cast<DesktopRun*>(data);
  if (run.setup_failed) {
    g_application_quit(app);
    return;
  }
  run.shell->reveal_main_window();
}

// Every way out passes here, so queued commands finish and their threads are joined before the
// state they use goes away.
void on_shutdown(GApplication*, gpointer data) {
  auto& run = *static_cast<DesktopRun*>(data);
  // The worker stops first (a second stop after a quit finds nothing to stop).
  if (run.runtime) run.runtime->worker_hooks.stop();
  if (run.shell) run.shell->set_tray_refresh(nullptr);
  run.tray.reset();
  run.session.reset();
  run.runner.reset();
  run.runtime.reset();
}

// Before GTK and WebKit start, and before any thread: the window's page is drawn by the CPU (no
// GL compositing), so neither GDK's GL visuals nor WebKit's DMA-BUF renderer is of use, and
// together they start a GL driver in this process before WebKit launches its page process (about
// 90 ms of a launch where the driver is a software rasterizer). A value the user has set is kept;
// programs opened for links do not inherit these.
void skip_unused_gl_setup() {
  set_shell_only_environment("GDK_GL", "disable");
  set_shell_only_environment("WEBKIT_DISABLE_DMABUF_RENDERER", "1");
}

}  // namespace

int run_desktop(const SetupOptions& options, int argc, char** argv) {
  skip_unused_gl_setup();
  DesktopRun run;
  run.options = options;
  run.app = gtk_application_new(shell_config::kIdentifier, G_APPLICATION_DEFAULT_FLAGS);
  g_set_application_name(shell_config::kProductName);
  g_signal_connect(run.app, "startup", G_CALLBACK(on_startup), &run);
  g_signal_connect(run.app, "activate", G_CALLBACK(on_activate), &run);
  g_signal_connect(run.app, "shutdown", G_CALLBACK(on_shutdown), &run);
  // A session ending or a terminal's interrupt quits through the same orderly path.
  for (const int signal : {SIGTERM, SIGINT, SIGHUP}) {
    g_unix_signal_add(signal, +[](gpointer app) -> gboolean {
      g_application_quit(G_APPLICATION(app));
      return G_SOURCE_CONTINUE;
    }, run.app);
  }
  // Our own options were read by the caller; GApplication sees only the program name.
  char* own_argv[] = {argc > 0 ? argv[0] : const_cast<char*>("lumapost"), nullptr};
  const int status = g_application_run(G_APPLICATION(run.app), 1, own_argv);
  g_object_unref(run.app);
  if (run.setup_failed) return 1;
  return status != 0 ? status : (run.shell ? run.shell->exit_code() : 0);
}

}  // namespace lumapost
