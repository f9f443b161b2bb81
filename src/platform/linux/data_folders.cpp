/*
 * Computes the data folders from an option, the environment and the XDG base-directory variables,
 * reading the environment only through the given lookup so tests can supply their own. An explicit
 * folder wins and is made absolute and normalised; otherwise each XDG variable is tried in turn,
 * falling back to a folder under HOME.
 */
#include "platform/data_folders.h"

#include <cstdlib>
#include <system_error>

namespace lumapost {
namespace {

namespace fs = std::filesystem;

// Fails only when the variable is unusable and HOME is unset, empty or relative; e.g.
// XDG_DATA_HOME=relative/x with HOME=/home/a gives /home/a/.local/share.
Result<fs::path> xdg_base(const EnvironmentLookup& environment, const char* variable, const char* fallback_below_home) {
  if (auto base = absolute_environment_path(environment, variable)) return *base;
  auto home = absolute_environment_path(environment, "HOME");
  if (!home) {
    return fail(AppError::from_filesystem(std::make_error_code(std::errc::no_such_file_or_directory),
                                          std::string("resolve data folder: HOME is unset and so is ") + variable));
  }
  return *home / fallback_below_home;
}

}  // namespace

std::optional<fs::path> absolute_environment_path(const EnvironmentLookup& environment, const char* name) {
  auto value = environment(name);
  if (!value || value->empty()) return std::nullopt;
  fs::path path(*value);
  if (!path.is_absolute()) return std::nullopt;
  return path;
}

std::optional<std::string> process_environment(const char* name) {
  const char* value = std::getenv(name);
  if (value == nullptr) return std::nullopt;
  return std::string(value);
}

Result<DataFolders> resolve_data_folders(const std::optional<fs::path>& data_dir_option,
                                         const EnvironmentLookup& environment) {
  std::optional<fs::path> explicit_dir = data_dir_option;
  // An empty option counts as none, so the environment variable is tried next.
  if (explicit_dir && explicit_dir->empty()) explicit_dir.reset();
  if (!explicit_dir) {
    if (auto value = environment(kDataDirEnvironmentVariable); value && !value->empty()) explicit_dir = fs::path(*value);
  }
  if (explicit_dir) {
    std::error_code error;
    fs::path dir = fs::absolute(*explicit_dir, error);
    if (error) return fail(AppError::from_filesystem(error, "resolve data folder"));
    // Drops '.' and 'x/..' parts without touching the disk; e.g. the relative "./d/../x" in
    // working directory /w becomes /w/x.
    dir = dir.lexically_normal();
    return DataFolders{dir / "roaming", dir / "local"};
  }
  LP_TRY(fs::path data_home, xdg_base(environment, "XDG_DATA_HOME", ".local/share"));
  LP_TRY(fs::path state_home, xdg_base(environment, "XDG_STATE_HOME", ".local/state"));
  return DataFolders{data_home / kAppIdentifier, state_home / kAppIdentifier};
}

}  // namespace lumapost
