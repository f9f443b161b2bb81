#include "app/shell/shell_schemes.h"

#include <memory>
#include <string>
#include <string_view>

#include "app/shell/asset_path.h"
#include "app/shell/shell_config.h"
#include "app/ui_assets.h"

namespace lumapost {
namespace {

// Takes a reference to `stream`; `length` -1 when unknown.
void respond(WebKitURISchemeRequest* request, GInputStream* stream, gint64 length, int status, const char* mime,
             bool with_policy, const char* cache_control = "no-store") {
  WebKitURISchemeResponse* response = webkit_uri_scheme_response_new(stream, length);
  webkit_uri_scheme_response_set_status(response, static_cast<guint>(status), nullptr);
  SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
  // The page sees the header list, not the response's content type, once headers are set.
  soup_message_headers_append(headers, "Content-Type", mime);
  // nosniff stops the page from treating a reply as any type other than the one set here.
  soup_message_headers_append(headers, "X-Content-Type-Options", "nosniff");
  // The default no-store keeps no copy; serve_ui passes the UI table's own policy instead.
  soup_message_headers_append(headers, "Cache-Control", cache_control);
  // Only serve_ui asks for the policy, on its 404s too; attachment replies never carry it.
  if (with_policy) soup_message_headers_append(headers, "Content-Security-Policy", shell_config::kContentSecurityPolicy);
  webkit_uri_scheme_response_set_http_headers(response, headers);  // takes the headers
  webkit_uri_scheme_response_set_content_type(response, mime);
  webkit_uri_scheme_request_finish_with_response(request, response);
  // The request now holds the response, so the local reference is dropped.
  g_object_unref(response);
}

void respond_bytes(WebKitURISchemeRequest* request, std::string_view bytes, int status, const char* mime,
                   bool with_policy, const char* cache_control = "no-store") {
  // The bytes are the program's embedded data or a literal: never freed.
  GInputStream* stream = g_memory_input_stream_new_from_data(bytes.data(), static_cast<gssize>(bytes.size()), nullptr);
  // Here the length is known exactly, unlike serve_asset, which sends -1 when the size lookup
  // fails.
  respond(request, stream, static_cast<gint64>(bytes.size()), status, mime, with_policy, cache_control);
  g_object_unref(stream);
}

// The request's host and still-encoded path.
bool split_uri(WebKitURISchemeRequest* request, std::string& host, std::string& path) {
  // G_URI_FLAGS_ENCODED_PATH keeps percent escapes in the path, so the lookups see the path as it
  // was requested.
  GUri* uri = g_uri_parse(webkit_uri_scheme_request_get_uri(request), G_URI_FLAGS_ENCODED_PATH, nullptr);
  if (!uri) return false;
  // A URI without a host yields an empty host, which both handlers reject.
  host = g_uri_get_host(uri) ? g_uri_get_host(uri) : "";
  path = g_uri_get_path(uri);
  g_uri_unref(uri);
  return true;
}

void serve_ui(WebKitURISchemeRequest* request, gpointer) {
  std::string host, path;
  // Only the host "app" is served; an unparsable URI or any other host gets an empty 404.
  if (!split_uri(request, host, path) || host != "app") {
    respond_bytes(request, "", 404, "text/plain", true);
    return;
  }
  // The fallback looks for a dot only after the last slash. So /contacts/42 gets index.html, while
  // an /assets/app.js missing from the table stays a 404.
  auto asset = ui_asset(path);
  // Client-side routes have no file of their own: they get the start page.
  if (!asset && path.find('.', path.rfind('/') + 1) == std::string::npos) asset = ui_asset("index.html");
  if (!asset) {
    respond_bytes(request, "", 404, "text/plain", true);
    return;
  }
  const std::string mime(asset->mime_type);
  // A client-side route answered with the start page is cached as the start page.
  const bool start_page = asset->bytes.data() == ui_asset("index.html")->bytes.data();
  // A route answered with index.html is recognised by comparing data pointers with the table's
  // index entry. Without this, /assets/view would get the year-long policy of the assets/ folder.
  respond_bytes(request, asset->bytes, 200, mime.c_str(), true,
                start_page ? ui_asset_cache_control("index.html") : ui_asset_cache_control(path));
}

void serve_asset(WebKitURISchemeRequest* request, gpointer data) {
  // data is the heap path registered alongside this handler in register_shell_schemes.
  const auto& root = *static_cast<const std::filesystem::path*>(data);
  std::string host, path;
  if (!split_uri(request, host, path) || host != "localhost") {
    respond_bytes(request, "", 403, "text/plain", false);
    return;
  }
  // resolve_asset_path decides what lies under the attachment root; a not-found error maps to 404
  // and every other error to 403.
  auto file_path = resolve_asset_path(root, path);
  if (!file_path) {
    respond_bytes(request, "", file_path.error().kind() == ErrorKind::kNotFound ? 404 : 403, "text/plain", false);
    return;
  }
  GFile* file = g_file_new_for_path(file_path->c_str());
  // A file that cannot be opened after it was resolved also gets 404.
  GFileInputStream* stream = g_file_read(file, nullptr, nullptr);
  g_object_unref(file);
  if (!stream) {
    respond_bytes(request, "", 404, "text/plain", false);
    return;
  }
  std::error_code ec;
  // A failed size lookup is not fatal: the length is sent as unknown (-1).
  const auto size = std::filesystem::file_size(*file_path, ec);
  gboolean uncertain = FALSE;
  // The type is guessed from the file name alone, since no content is passed; with no type,
  // application/octet-stream is used.
  char* type = g_content_type_guess(file_path->c_str(), nullptr, 0, &uncertain);
  char* mime = type ? g_content_type_get_mime_type(type) : nullptr;
  respond(request, G_INPUT_STREAM(stream), ec ? -1 : static_cast<gint64>(size), 200,
          mime ? mime : "application/octet-stream", false);
  g_free(mime);
  g_free(type);
  // The response keeps its own reference to the stream, so this one can go.
  g_object_unref(stream);
}

}  // namespace

void register_shell_schemes(WebKitWebContext* context, const std::filesystem::path& attachment_dir) {
  WebKitSecurityManager* security = webkit_web_context_get_security_manager(context);
  // Both schemes are registered as secure; only the UI scheme is also CORS-enabled.
  webkit_security_manager_register_uri_scheme_as_secure(security, shell_config::kUiScheme);
  // Vite's module scripts are loaded in CORS mode.
  webkit_security_manager_register_uri_scheme_as_cors_enabled(security, shell_config::kUiScheme);
  webkit_security_manager_register_uri_scheme_as_secure(security, shell_config::kAssetScheme);
  webkit_web_context_register_uri_scheme(context, shell_config::kUiScheme, serve_ui, nullptr, nullptr);
  // The asset handler gets a heap copy of attachment_dir. The destroy notify deletes it when
  // WebKit releases the scheme.
  auto* root = new std::filesystem::path(attachment_dir);
  webkit_web_context_register_uri_scheme(context, shell_config::kAssetScheme, serve_asset, root,
                                         [](gpointer p) { delete static_cast<std::filesystem::path*>(p); });
}

}  // namespace lumapost
