/*
 * Decides which real file an asset request may read. resolve_asset_path splits the percent-encoded
 * path on '/' and has decode_segment decode and vet each segment. It joins the segments under the
 * canonical root and canonicalises the result, so links are followed. The path is returned only
 * when is_below places it inside the real root and it is a regular file.
 */
#include "app/shell/asset_path.h"

#include <optional>
#include <string>

namespace lumapost {
namespace fs = std::filesystem;
namespace {

AppError refused() { return AppError::validation("asset path refused"); }

int hex_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Decodes one segment; none when it holds a bad escape or a byte that no file name may carry.
std::optional<std::string> decode_segment(std::string_view segment) {
  std::string out;
  for (std::size_t i = 0; i < segment.size(); ++i) {
    char c = segment[i];
    if (c == '%') {
      // A '%' needs two characters after it: in "a%4" the '%' sits at index 1 of 3, so 1 + 2 >= 3
      // refuses it.
      if (i + 2 >= segment.size()) return std::nullopt;
      const int hi = hex_value(segment[i + 1]);
      const int lo = hex_value(segment[i + 2]);
      if (hi < 0 || lo < 0) return std::nullopt;
      c = static_cast<char>(hi * 16 + lo);
      i += 2;
    }
    // Tested after decoding, so "%2F", "%5C" and "%00" are refused just like a plain '/', '\' or
    // NUL.
    if (c == '\0' || c == '/' || c == '\\') return std::nullopt;
    out.push_back(c);
  }
  if (out.empty() || out == "." || out == "..") return std::nullopt;
  return out;
}

bool is_below(const fs::path& base, const fs::path& candidate) {
  auto b = base.begin();
  auto c = candidate.begin();
  for (; b != base.end(); ++b, ++c) {
    if (c == candidate.end() || *b != *c) return false;
  }
  // A candidate equal to the base reaches here with c at its end and is refused, so only paths
  // strictly inside the base qualify.
  return c != candidate.end();
}

}  // namespace

Result<fs::path> resolve_asset_path(const fs::path& root, std::string_view encoded_path) {
  if (!encoded_path.empty() && encoded_path.front() == '/') encoded_path.remove_prefix(1);
  if (encoded_path.empty()) return fail(refused());
  fs::path relative;
  while (true) {
    const std::size_t slash = encoded_path.find('/');
    const auto segment = decode_segment(encoded_path.substr(0, slash));
    if (!segment) return fail(refused());
    relative /= *segment;
    if (slash == std::string_view::npos) break;
    encoded_path.remove_prefix(slash + 1);
  }
  std::error_code ec;
  const fs::path real_root = fs::canonical(root, ec);
  if (ec) return fail(AppError::not_found());
  const fs::path real = fs::canonical(real_root / relative, ec);
  if (ec) return fail(AppError::not_found());
  if (!is_below(real_root, real)) return fail(refused());
  if (!fs::is_regular_file(real, ec)) return fail(AppError::not_found());
  return real;
}

}  // namespace lumapost
