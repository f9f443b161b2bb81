#include <gio/gio.h>

#include <algorithm>
#include <cctype>

#include "platform/headless_shell.h"
#include "platform/open_url.h"

namespace lumapost {

bool is_external_url(const std::string& url) {
  std::string lower = url.substr(0, std::min<std::size_t>(url.size(), 8));
  std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
  return lower.starts_with("https://") || lower.starts_with("http://") || lower.starts_with("mailto:");
}

std::expected<void, std::string> launch_default_for_uri(const std::string& url) {
  if (!is_external_url(url)) return std::unexpected("only http, https and mailto links can be opened");
  GError* error = nullptr;
  if (!g_app_info_launch_default_for_uri(url.c_str(), nullptr, &error)) {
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
