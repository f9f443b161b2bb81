/*
 * Opens external links with the desktop's default handler through GIO, accepting only http, https
 * and mailto. Variables the shell sets for itself through set_shell_only_environment are recorded
 * in a shared, mutex-guarded list and unset in the launch context of each launched program, so
 * they do not reach it.
 */
#include <gio/gio.h>

#include <algorithm>
#include <cctype>
#include <mutex>
#include <vector>

#include "platform/headless_shell.h"
#include "platform/open_url.h"

namespace lumapost {
namespace {

// The variables set_shell_only_environment() set, kept from launched programs.
struct ShellOnlyEnvironment {
  std::mutex mutex;
  std::vector<std::string> names;
};

ShellOnlyEnvironment& shell_only_environment() {
  static ShellOnlyEnvironment environment;
  return environment;
}

}  // namespace

void set_shell_only_environment(const char* name, const char* value) {
  if (g_getenv(name) != nullptr) return;  // the user's own setting stays, and is passed on
  g_setenv(name, value, TRUE);
  ShellOnlyEnvironment& environment = shell_only_environment();
  std::lock_guard lock(environment.mutex);
  environment.names.emplace_back(name);
}

bool is_external_url(const std::string& url) {
  std::string lower = url.substr(0, std::min<std::size_t>(url.size(), 8));
  std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
  return lower.starts_with("https://") || lower.starts_with("http://") || lower.starts_with("mailto:");
}

std::expected<void, std::string> launch_default_for_uri(const std::string& url) {
  if (!is_external_url(url)) return std::unexpected("only http, https and mailto links can be opened");
  GAppLaunchContext* context = g_app_launch_context_new();
  {
    ShellOnlyEnvironment& environment = shell_only_environment();
    std::lock_guard lock(environment.mutex);
    // Unset only in the launched program's environment; this process keeps the values.
    for (const std::string& name : environment.names) g_app_launch_context_unsetenv(context, name.c_str());
  }
  GError* error = nullptr;
  const gboolean launched = g_app_info_launch_default_for_uri(url.c_str(), context, &error);
  // Released before the result is checked, so both paths free it.
  g_object_unref(context);
  if (!launched) {
    // GIO's message is returned when it set one.
    std::string text = error ? error->message : "the link could not be opened";
    g_clear_error(&error);
    return std::unexpected(text);
  }
  return {};
}

std::expected<void, std::string> HeadlessShellHandle::open_url(const std::string& url) {
  return launch_default_for_uri(url);
}

}  // namespace lumapost
