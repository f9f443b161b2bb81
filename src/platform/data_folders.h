// DataFolders: where Lumapost keeps its files on this machine.
//
//   roaming  the user's data that belongs with the user: lumapost.db and resources/attachments.
//            $XDG_DATA_HOME/com.norvane.lumapost (default ~/.local/share/com.norvane.lumapost).
//   local    machine-local working files: restore staging, the contact-sync folder.
//            $XDG_STATE_HOME/com.norvane.lumapost (default ~/.local/state/com.norvane.lumapost).
//
// An explicit data folder DIR (the --data-dir option, else the environment variable
// LUMAPOST_DATA_DIR) replaces both: roaming = DIR/roaming, local = DIR/local. It serves tests and
// portable installs. Relative XDG variables are ignored, as the XDG base-directory rules ask; a
// relative DIR is taken relative to the working directory.
//
// Resolving only computes paths; nothing is created (opening the database creates its folder).
// Thread-safe: pure functions of their arguments (the no-argument lookups read the environment).
#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include "domain/app_error.h"

namespace lumapost {

// The folder name under the XDG folders: the program's identifier.
inline constexpr const char* kAppIdentifier = "com.norvane.lumapost";
// The environment variable that names an explicit data folder.
inline constexpr const char* kDataDirEnvironmentVariable = "LUMAPOST_DATA_DIR";

struct DataFolders {
  std::filesystem::path roaming;
  std::filesystem::path local;

  std::filesystem::path database_file() const { return roaming / "lumapost.db"; }
  // The managed attachment folder, the only folder the asset protocol may serve.
  std::filesystem::path attachments_folder() const { return roaming / "resources" / "attachments"; }
  // Where older versions kept attachments; adopted into attachments_folder() at start-up.
  std::filesystem::path legacy_attachments_folder() const { return roaming / "attachments"; }
};

// Returns the value of an environment variable, or nullopt when unset.
using EnvironmentLookup = std::function<std::optional<std::string>(const char* name)>;

// The process environment.
std::optional<std::string> process_environment(const char* name);

// The variable's value as an absolute path; nullopt when unset, empty or relative (the XDG
// base-directory rules ignore relative values).
std::optional<std::filesystem::path> absolute_environment_path(const EnvironmentLookup& environment, const char* name);

// Resolves the folders: `data_dir_option` first, then LUMAPOST_DATA_DIR, then the XDG folders.
// Fails with Filesystem when no explicit folder is given and HOME is needed but unset or relative.
[[nodiscard]] Result<DataFolders> resolve_data_folders(const std::optional<std::filesystem::path>& data_dir_option,
                                                       const EnvironmentLookup& environment = process_environment);

}  // namespace lumapost
