// Which file an asset-scheme request may read.
//
// A request names a file relative to the managed attachment folder, each path segment
// percent-encoded: asset://localhost/<segment>/<segment>. It is served only when the real path of
// the file (all links resolved) is a regular file below the real path of that folder. Refused:
// "." and ".." segments, encoded separators ("%2F", "%5C"), backslashes, NUL in any form, and
// anything whose real path leaves the folder.
//
// Thread-safety: a pure function of the file system; safe from any thread.
#pragma once

#include <filesystem>
#include <string_view>

#include "domain/app_error.h"

namespace lumapost {

// `encoded_path` is the URI's path exactly as it arrived (still percent-encoded).
// Errors: Validation "asset path refused" for a refused form or a real path outside `root`;
// NotFound when no such regular file exists.
[[nodiscard]] Result<std::filesystem::path> resolve_asset_path(const std::filesystem::path& root,
                                                               std::string_view encoded_path);

}  // namespace lumapost
