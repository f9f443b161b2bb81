/*
 * Keeps a URL as the text libcurl's URL API prints back after parsing, so every Url holds curl's
 * normalised form. parse and resolve build a fresh CURLU handle, set the input and read the text
 * back; query edits change the stored text directly, ahead of any fragment, using form_encode for
 * keys and values.
 */
#include "infrastructure/http/url.h"

#include <curl/curl.h>

#include <algorithm>
#include <memory>

namespace lumapost {
namespace {

struct UrlHandleDeleter {
  void operator()(CURLU* h) const { curl_url_cleanup(h); }
};
using UrlHandle = std::unique_ptr<CURLU, UrlHandleDeleter>;

UrlHandle handle_for(const std::string& text) {
  UrlHandle h(curl_url());
  // Null both when curl cannot allocate a handle and when the text does not parse, so resolve
  // treats the two alike.
  if (!h || curl_url_set(h.get(), CURLUPART_URL, text.c_str(), 0) != CURLUE_OK) return nullptr;
  return h;
}

std::optional<std::string> text_of(CURLU* h) {
  char* out = nullptr;
  if (curl_url_get(h, CURLUPART_URL, &out, 0) != CURLUE_OK) return std::nullopt;
  // Copied out before curl_free, since curl owns the buffer it returned.
  std::string text(out);
  curl_free(out);
  return text;
}

}  // namespace

std::optional<Url> Url::parse(std::string_view absolute) {
  UrlHandle h(curl_url());
  if (!h) return std::nullopt;
  std::string input(absolute);
  if (curl_url_set(h.get(), CURLUPART_URL, input.c_str(), 0) != CURLUE_OK) return std::nullopt;
  auto text = text_of(h.get());
  if (!text) return std::nullopt;
  return Url(std::move(*text));
}

std::optional<Url> Url::resolve(std::string_view relative) const {
  UrlHandle h = handle_for(text_);
  if (!h) return std::nullopt;
  std::string input(relative);
  // Setting a URL on a handle that holds one resolves it as a reference against that one.
  if (curl_url_set(h.get(), CURLUPART_URL, input.c_str(), 0) != CURLUE_OK) return std::nullopt;
  auto text = text_of(h.get());
  if (!text) return std::nullopt;
  return Url(std::move(*text));
}

// The query is edited as text: the URL is already normalised, so its first '?' opens the query
// and a '#' the fragment. (Going through curl's parser again would rewrite the encoding.)
bool Url::append_query_pair(std::string_view key, std::string_view value) {
  std::size_t fragment = std::min(text_.find('#'), text_.size());
  std::size_t query = text_.find('?');
  bool has_pairs = query != std::string::npos && query + 1 < fragment;
  std::string pair(query == std::string::npos ? "?" : has_pairs ? "&" : "");
  pair.append(form_encode(key)).append("=").append(form_encode(value));
  text_.insert(fragment, pair);
  return true;
}

bool Url::clear_query() {
  std::size_t query = text_.find('?');
  if (query == std::string::npos) return true;
  std::size_t fragment = std::min(text_.find('#'), text_.size());
  // Erases from '?' up to but not including '#', so a fragment survives; with no fragment,
  // fragment is the text size and the query runs to the end.
  text_.erase(query, fragment - query);
  return true;
}

std::string form_encode(std::string_view text) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  out.reserve(text.size());
  for (unsigned char c : text) {
    bool unreserved = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '*' ||
                      c == '-' || c == '.' || c == '_';
    if (unreserved) {
      out.push_back(static_cast<char>(c));
    } else if (c == ' ') {
      out.push_back('+');
    } else {
      out.push_back('%');
      // The high and low nibbles each index kHex, so '/' (0x2F) becomes %2F.
      out.push_back(kHex[c >> 4]);
      out.push_back(kHex[c & 0x0F]);
    }
  }
  return out;
}

}  // namespace lumapost
