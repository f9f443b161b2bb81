#include <cstdlib>

#include "platform/headless_shell.h"

namespace lumapost {

std::optional<std::string> HeadlessShellHandle::save_file_dialog(const FileDialogOptions&) {
#ifdef LUMAPOST_TEST_HOOKS
  // Tests of runs without a window answer the save dialog through the environment.
  if (const char* path = std::getenv("LUMAPOST_TEST_SAVE_PATH"); path != nullptr && *path != '\0') {
    return std::string(path);
  }
#endif
  return std::nullopt;
}

OpenFileChoice HeadlessShellHandle::choose_file_to_open(const FileDialogOptions&) {
#ifdef LUMAPOST_TEST_HOOKS
  if (const char* path = std::getenv("LUMAPOST_TEST_OPEN_PATH"); path != nullptr && *path != '\0') {
    return *path == '/' ? OpenFileChoice::chosen(path) : OpenFileChoice::not_local();
  }
#endif
  return OpenFileChoice::cancelled();
}

}  // namespace lumapost
