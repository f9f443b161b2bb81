/*
 * Moves the legacy attachment folder into the managed one. When possible this is one rename;
 * otherwise an entry-by-entry merge renames files the target lacks, drops byte-identical
 * duplicates, stops at the first file whose bytes differ, and skips symbolic links.
 * adopt_legacy_attachments picks the strategy, while merge_legacy_directory and merge_then_remove
 * recurse through subfolders and remove each legacy folder only once it is empty. Every filesystem
 * failure becomes a Filesystem AppError naming the step that failed.
 */
#include "app/legacy_attachments.h"

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace lumapost {
namespace fs = std::filesystem;
namespace {

Status fs_fail(std::error_code ec, std::string context) { return fail(AppError::from_filesystem(ec, std::move(context))); }

// Whether anything (a link too, dangling or not) is at `path`. A missing entry is no error.
bool entry_exists(const fs::path& path, std::error_code& ec) {
  const fs::file_status status = fs::symlink_status(path, ec);
  // symlink_status reports a missing path through ec; clearing it makes absence a plain false,
  // while any other failure keeps ec set for the caller.
  if (status.type() == fs::file_type::not_found) ec.clear();
  return !ec && fs::exists(status);
}

Result<std::string> read_whole(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  // A file that cannot be opened and a stream left bad both answer io_error with the same context.
  if (!in) return fail(AppError::from_filesystem(std::make_error_code(std::errc::io_error), "read attachment"));
  std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (in.bad()) return fail(AppError::from_filesystem(std::make_error_code(std::errc::io_error), "read attachment"));
  return bytes;
}

Status merge_file(const fs::path& from, const fs::path& to) {
  std::error_code ec;
  const bool exists = entry_exists(to, ec);
  if (ec) return fs_fail(ec, "inspect managed attachment");
  if (!exists) {
    fs::rename(from, to, ec);
    if (ec) return fs_fail(ec, "move legacy attachment");
    return {};
  }
  LP_TRY(const std::string a, read_whole(from));
  LP_TRY(const std::string b, read_whole(to));
  // Same name with different bytes: the file stays in the legacy folder and the merge stops, so
  // nothing managed is overwritten.
  if (a != b) return fs_fail(std::make_error_code(std::errc::file_exists), kLegacyAttachmentConflict);
  fs::remove(from, ec);
  if (ec) return fs_fail(ec, "remove duplicate legacy attachment");
  return {};
}

Status merge_then_remove(const fs::path& legacy, const fs::path& managed) {
  LP_TRY_STATUS(merge_legacy_directory(legacy, managed));
  std::error_code ec;
  // A folder still holding skipped links or conflicting files is kept without error; a failing
  // is_empty or remove is reported.
  if (fs::is_empty(legacy, ec) && !ec) fs::remove(legacy, ec);
  if (ec) return fs_fail(ec, "remove legacy attachment folder");
  return {};
}

// Walks the whole tree and answers true at the first link; a listing error ends the walk with ec
// set and the answer false.
bool holds_links(const fs::path& folder, std::error_code& ec) {
  for (auto it = fs::recursive_directory_iterator(folder, ec); !ec && it != fs::recursive_directory_iterator();
       it.increment(ec)) {
    if (it->is_symlink()) return true;
  }
  return false;
}

}  // namespace

fs::path managed_attachment_dir(const fs::path& data_dir) { return data_dir / "resources" / "attachments"; }

Status merge_legacy_directory(const fs::path& source, const fs::path& target) {
  std::error_code ec;
  fs::create_directories(target, ec);
  if (ec) return fs_fail(ec, "create managed attachment folder");
  // Listed first: the loop moves and deletes entries of the folder it walks.
  std::vector<fs::directory_entry> entries;
  fs::directory_iterator it(source, ec);
  for (const fs::directory_iterator end; !ec && it != end; it.increment(ec)) entries.push_back(*it);
  if (ec) return fs_fail(ec, "list legacy attachments");
  for (const fs::directory_entry& entry : entries) {
    const fs::path to = target / entry.path().filename();
    const fs::file_status status = entry.symlink_status(ec);
    if (ec) return fs_fail(ec, "inspect legacy attachment");
    if (fs::is_symlink(status)) continue;  // left in place, see the header
    if (fs::is_directory(status)) {
      LP_TRY_STATUS(merge_then_remove(entry.path(), to));
      continue;
    }
    LP_TRY_STATUS(merge_file(entry.path(), to));
  }
  return {};
}

Status adopt_legacy_attachments(const fs::path& data_dir) {
  const fs::path legacy = data_dir / "attachments";
  const fs::path managed = managed_attachment_dir(data_dir);
  std::error_code ec;
  if (!entry_exists(legacy, ec)) return {};
  if (fs::is_symlink(fs::symlink_status(legacy, ec))) return {};  // a linked legacy folder is not adopted
  // Both folders exist, so merging keeps whatever the managed folder already holds.
  if (entry_exists(managed, ec)) return merge_then_remove(legacy, managed);
  fs::create_directories(managed.parent_path(), ec);
  if (ec) return fs_fail(ec, "create resources folder");
  // A legacy folder holding links is merged entry by entry so the links stay behind.
  const bool links = holds_links(legacy, ec);
  if (ec) return fs_fail(ec, "list legacy attachments");
  if (links) return merge_then_remove(legacy, managed);
  // With no links and no managed folder yet, one rename moves the whole tree at once.
  fs::rename(legacy, managed, ec);
  if (ec) return fs_fail(ec, "move legacy attachment folder");
  return {};
}

}  // namespace lumapost
