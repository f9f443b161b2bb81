// The XDG autostart entry that makes the desktop session start Lumapost at log-on:
// $XDG_CONFIG_HOME/autostart/com.norvane.lumapost.desktop (default ~/.config/autostart/...).
//
// Thread-safe: functions of their arguments and the file system; concurrent writers of the same
// entry each replace it whole (atomic rename), so a reader never sees half a file.
#pragma once

#include <expected>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "platform/data_folders.h"

namespace lumapost {

// The autostart folder: $XDG_CONFIG_HOME/autostart, else $HOME/.config/autostart; nullopt when
// neither is an absolute path.
std::optional<std::filesystem::path> autostart_folder(const EnvironmentLookup& environment = process_environment);

// The entry's text for launching `executable`. Fails for a path that a desktop entry cannot hold
// (control characters or invalid text).
[[nodiscard]] std::expected<std::string, std::string> autostart_entry_text(std::string_view executable);

// Writes the entry into `folder` (created when missing) atomically: a temporary file in the same
// folder, flushed, then renamed over the entry. On failure nothing of ours is left in the folder.
[[nodiscard]] std::expected<void, std::string> write_autostart_entry(const std::filesystem::path& folder,
                                                                     std::string_view executable);

// Removes the entry; a missing entry (or folder) is success.
[[nodiscard]] std::expected<void, std::string> remove_autostart_entry(const std::filesystem::path& folder);

// The entry's file name: the program's identifier plus ".desktop".
std::string autostart_entry_name();

}  // namespace lumapost
