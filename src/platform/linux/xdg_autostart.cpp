/*
 * Builds, installs and removes the autostart entry that launches this program at log-on.
 * autostart_folder chooses the folder from the environment, and autostart_entry_text checks the
 * executable path and renders the entry. write_autostart_entry installs that text through a
 * temporary file that is flushed and renamed into place. remove_autostart_entry deletes the file
 * named by autostart_entry_name, treating an absent file as done.
 */
#include "platform/linux/xdg_autostart.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <system_error>

namespace lumapost {
namespace {

namespace fs = std::filesystem;

std::string os_error_text(std::string_view step, int error) {
  return std::string(step) + ": " + std::generic_category().message(error);
}

// The Exec value: the path as one quoted argument (desktop-entry rules: `"`, `` ` ``, `$` and `\`
// are escaped inside quotes, `%` is doubled for field codes), then the string-level escape of `\`.
std::string exec_value(std::string_view executable) {
  // Example: /home/u/a$b%c becomes "/home/u/a\$b%%c" after the first loop, and "/home/u/a\\$b%%c"
  // after the second, which doubles every backslash including the one just added.
  std::string quoted = "\"";
  for (char c : executable) {
    if (c == '"' || c == '`' || c == '$' || c == '\\') quoted += '\\';
    if (c == '%') quoted += '%';
    quoted += c;
  }
  quoted += '"';
  std::string value;
  for (char c : quoted) {
    if (c == '\\') value += '\\';
    value += c;
  }
  return value;
}

// Writes all of `text` to `fd`, retrying short writes and interruptions.
bool write_all(int fd, std::string_view text) {
  while (!text.empty()) {
    const ssize_t written = ::write(fd, text.data(), text.size());
    if (written < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    text.remove_prefix(static_cast<std::size_t>(written));
  }
  return true;
}

}  // namespace

std::string autostart_entry_name() { return std::string(kAppIdentifier) + ".desktop"; }

std::optional<fs::path> autostart_folder(const EnvironmentLookup& environment) {
  // HOME is consulted only when XDG_CONFIG_HOME yields nothing from absolute_environment_path.
  // When neither does, there is no folder.
  if (auto config = absolute_environment_path(environment, "XDG_CONFIG_HOME")) return *config / "autostart";
  if (auto home = absolute_environment_path(environment, "HOME")) return *home / ".config" / "autostart";
  return std::nullopt;
}

std::expected<std::string, std::string> autostart_entry_text(std::string_view executable) {
  if (executable.empty()) return std::unexpected("the program's path is unknown");
  // Bytes are read as unsigned, so UTF-8 bytes of 0x80 and above pass. Control bytes and DEL are
  // refused because a newline or similar byte would break the entry's line structure.
  for (unsigned char c : executable) {
    if (c < 0x20 || c == 0x7f) return std::unexpected("the program's path cannot be written to an autostart entry");
  }
  return "[Desktop Entry]\n"
         "Type=Application\n"
         "Name=Lumapost\n"
         "Exec=" + exec_value(executable) + "\n"
         "Terminal=false\n"
         "X-GNOME-Autostart-enabled=true\n";
}

std::expected<void, std::string> write_autostart_entry(const fs::path& folder, std::string_view executable) {
  auto text = autostart_entry_text(executable);
  if (!text) return std::unexpected(text.error());
  std::error_code error;
  // An existing folder is not an error here.
  fs::create_directories(folder, error);
  if (error) return std::unexpected("create autostart folder: " + error.message());

  // Built in steps: GCC 12 reports a false -Wrestrict on the chained `"." + name + suffix`.
  std::string hidden_name = ".";
  hidden_name += autostart_entry_name();
  hidden_name += ".XXXXXX";
  // The temporary sits in the target folder, so rename never crosses file systems. Its name has a
  // leading dot and no .desktop ending until the rename.
  std::string temporary = (folder / hidden_name).string();
  const int fd = ::mkstemp(temporary.data());
  if (fd < 0) return std::unexpected(os_error_text("create autostart entry", errno));
  // Desktop entries are ordinary user files; mkstemp's 0600 would also do, 0644 is the norm.
  const bool written = ::fchmod(fd, 0644) == 0 && write_all(fd, *text) && ::fsync(fd) == 0;
  // Saved before close so that a failed write reports its own errno rather than close's.
  const int write_errno = errno;
  const bool closed = ::close(fd) == 0;
  if (!written || !closed) {
    ::unlink(temporary.c_str());
    return std::unexpected(os_error_text("write autostart entry", written ? errno : write_errno));
  }
  const fs::path entry = folder / autostart_entry_name();
  if (::rename(temporary.c_str(), entry.c_str()) != 0) {
    const int rename_errno = errno;
    ::unlink(temporary.c_str());
    return std::unexpected(os_error_text("install autostart entry", rename_errno));
  }
  return {};
}

std::expected<void, std::string> remove_autostart_entry(const fs::path& folder) {
  const fs::path entry = folder / autostart_entry_name();
  // ENOENT and ENOTDIR mean the entry, or a folder on its path, is absent. Both count as already
  // removed.
  if (::unlink(entry.c_str()) != 0 && errno != ENOENT && errno != ENOTDIR) {
    return std::unexpected(os_error_text("remove autostart entry", errno));
  }
  return {};
}

}  // namespace lumapost
