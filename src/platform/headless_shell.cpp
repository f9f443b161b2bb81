#include <cstdlib>

#include "platform/headless_shell.h"

#include "platform/browser_downloads.h"

namespace lumapost {
namespace {

// A cancel; test builds answer `variable` when it is set and not empty: an absolute path is
// chosen, any other text stands for a choice that is no local file.
OpenFileChoice choice_from_environment([[maybe_unused]] const char* variable) {
#ifdef LUMAPOST_TEST_HOOKS
  if (const char* path = std::getenv(variable); path != nullptr && *path != '\0') {
    return *path == '/' ? OpenFileChoice::chosen(path) : OpenFileChoice::not_local();
  }
#endif
  return OpenFileChoice::cancelled();
}

}  // namespace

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
  return choice_from_environment("LUMAPOST_TEST_OPEN_PATH");
}

OpenFileChoice HeadlessShellHandle::choose_file_to_save(const FileDialogOptions&) {
  return choice_from_environment("LUMAPOST_TEST_SAVE_PATH");
}

Result<std::optional<BrowserDownload>> HeadlessShellHandle::prepare_browser_download(const std::string& file_name) {
  if (downloads_ == nullptr) return std::optional<BrowserDownload>();
  LP_TRY(PreparedDownload prepared, downloads_->prepare(file_name));
  std::string url = std::string(kBrowserDownloadPath) + prepared.id;
  return BrowserDownload{std::move(prepared.id), std::move(prepared.path), std::move(url)};
}

void HeadlessShellHandle::withdraw_browser_download(const BrowserDownload& download) {
  if (downloads_ != nullptr) downloads_->withdraw(download.id);
}

}  // namespace lumapost
