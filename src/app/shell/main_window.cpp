#include "app/shell/main_window.h"

#include <webkit2/webkit2.h>

#include <string>

#include "app/shell/command_bridge.h"
#include "app/shell/page_marks.h"
#include "app/shell/shell_config.h"
#include "app/shell/shell_schemes.h"
#include "platform/open_url.h"
#include "platform/shell.h"

namespace lumapost {
namespace {

bool is_ui_uri(const char* uri) { return uri && std::string_view(uri).starts_with("lumapost://app/"); }

// Only the embedded UI ever runs in the window, so no other page can reach the command bridge.
gboolean on_decide_policy(WebKitWebView*, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type, gpointer) {
  if (type != WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION && type != WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION) {
    return FALSE;
  }
  WebKitNavigationAction* action =
      webkit_navigation_policy_decision_get_navigation_action(WEBKIT_NAVIGATION_POLICY_DECISION(decision));
  const char* uri = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
  if (type == WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION && is_ui_uri(uri)) {
    webkit_policy_decision_use(decision);
    return TRUE;
  }
  if (uri && webkit_navigation_action_is_user_gesture(action) && is_external_url(uri)) {
    (void)launch_default_for_uri(uri);  // a failure to open a help link is not the page's concern
  }
  webkit_policy_decision_ignore(decision);
  return TRUE;
}

}  // namespace

GtkWindow* create_main_window(GtkApplication* app, CommandRunner* runner, const std::filesystem::path& attachment_dir) {
  WebKitWebContext* context = webkit_web_context_get_default();
  static bool schemes_registered = false;
  if (!schemes_registered) {
    register_shell_schemes(context, attachment_dir);
    schemes_registered = true;
  }

  WebKitUserContentManager* content = webkit_user_content_manager_new();
  install_command_bridge(content, runner);
  install_page_marks_report(content);
  GtkWidget* view = webkit_web_view_new_with_user_content_manager(content);
  g_object_unref(content);  // the view holds it
  WebKitSettings* settings = webkit_web_view_get_settings(WEBKIT_WEB_VIEW(view));
  webkit_settings_set_javascript_can_open_windows_automatically(settings, FALSE);
  webkit_settings_set_enable_developer_extras(settings, FALSE);
  // The UI is forms and tables, which the CPU draws as fast; GL compositing costs the page
  // process a GL driver's start at every launch, and a software rasterizer's threads where the
  // machine has no GPU driver.
  webkit_settings_set_hardware_acceleration_policy(settings, WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER);
  g_signal_connect(view, "decide-policy", G_CALLBACK(on_decide_policy), nullptr);

  GtkWidget* window = gtk_application_window_new(app);
  gtk_widget_set_name(window, shell_config::kMainWindowLabel);
  gtk_window_set_role(GTK_WINDOW(window), shell_config::kMainWindowLabel);
  gtk_window_set_title(GTK_WINDOW(window), shell_config::kMainWindowTitle);
  gtk_window_set_default_size(GTK_WINDOW(window), shell_config::kMainWindowWidth, shell_config::kMainWindowHeight);
  GdkGeometry hints{};
  hints.min_width = shell_config::kMainWindowMinWidth;
  hints.min_height = shell_config::kMainWindowMinHeight;
  gtk_window_set_geometry_hints(GTK_WINDOW(window), nullptr, &hints, GDK_HINT_MIN_SIZE);
  gtk_window_set_position(GTK_WINDOW(window), GTK_WIN_POS_CENTER);
  gtk_container_add(GTK_CONTAINER(window), view);
  // The load starts now, while the window is still hidden: WebKit starts its page process at the
  // first load, and that start is the longest step of a launch.
  webkit_web_view_load_uri(WEBKIT_WEB_VIEW(view), shell_config::kUiStartUri);
  gtk_widget_show(view);
  return GTK_WINDOW(window);
}

}  // namespace lumapost
