// Url: an absolute URL text, parsed and normalised by libcurl's URL parser, with relative
// reference resolution and form-encoded query pairs.
//
// Thread-safety: a plain value; distinct instances may be used from any thread.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace lumapost {

class Url {
 public:
  // An absolute URL with a scheme and host, or nullopt.
  static std::optional<Url> parse(std::string_view absolute);

  // `relative` resolved against this URL by the standard reference rules, or nullopt.
  std::optional<Url> resolve(std::string_view relative) const;
  // Appends key=value to the query, both in application/x-www-form-urlencoded form.
  [[nodiscard]] bool append_query_pair(std::string_view key, std::string_view value);
  // Removes the whole query.
  [[nodiscard]] bool clear_query();

  const std::string& text() const { return text_; }

 private:
  explicit Url(std::string text) : text_(std::move(text)) {}
  std::string text_;
};

// The application/x-www-form-urlencoded form of `text` (space as '+', unreserved bytes
// A-Z a-z 0-9 * - . _ kept, every other byte as %XX).
std::string form_encode(std::string_view text);

}  // namespace lumapost
