// Replacing a file's content as one step: the bytes go to a temporary file in the destination's
// folder, are flushed to disk and renamed over the destination, so a reader (or a crash) sees the
// old content or the new, never a part. On any failure the temporary file is removed and an
// existing destination is left as it was.
//
// Thread-safety: safe; two calls on the same destination race only in which content wins.
#pragma once

#include <expected>
#include <filesystem>
#include <string_view>
#include <system_error>

namespace lumapost {

struct FileReplaceError {
  std::error_code code;
  const char* step;  // "create", "write" or "install"
};

// The new file gets mode 0644, as an ordinary file the user saved.
[[nodiscard]] std::expected<void, FileReplaceError> replace_file(const std::filesystem::path& destination,
                                                                 std::string_view bytes);

}  // namespace lumapost
