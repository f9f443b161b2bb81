// BrowserDownloads: the files a run whose page is in a browser hands over as downloads, since it
// has no save dialog to ask where they go (the headless mode).
//
// Each file waits in a folder of this run alone ("downloads-PID-XXXXXX", mode 0700, under the
// parent given), named by a fresh random id of 128 bits that only the command's reply carries.
// A request names a file by that id alone, looked up in this object's list and never joined to a
// path. `take` hands a file out once: the id is forgotten and the file unlinked as it is opened,
// so its bytes remain only behind the returned stream. A file not taken within the lifetime is
// deleted at the next call of any member; the destructor removes the folder with whatever it
// still holds, and `create` removes the folders of earlier runs whose process is gone (a crash).
//
// Thread-safety: every member may be called from any thread.
#pragma once

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include "domain/app_error.h"

namespace lumapost {

class Clock;

// The headless server's address of a download: this prefix and the id.
inline constexpr std::string_view kBrowserDownloadPath = "/downloads/";

// A place prepared for one download: write the file at `path`; the page fetches it by `id`.
struct PreparedDownload {
  std::string id;
  std::filesystem::path path;
};

// A download handed out: its bytes, already unlinked from the folder.
struct TakenDownload {
  std::unique_ptr<std::ifstream> stream;
  std::uint64_t size = 0;
  std::string file_name;  // the name the file is offered under, e.g. "contacts.csv"
};

class BrowserDownloads {
 public:
  // Ten minutes: far more than a page needs between the reply and its fetch, short enough that
  // an export nobody fetched does not linger on disk.
  static constexpr std::int64_t kDefaultLifetimeMs = 10 * 60 * 1000;

  // Makes this run's folder under `parent` (created if missing). Filesystem on failure.
  [[nodiscard]] static Result<std::unique_ptr<BrowserDownloads>> create(const std::filesystem::path& parent,
                                                                        const Clock& clock,
                                                                        std::int64_t lifetime_ms = kDefaultLifetimeMs);
  ~BrowserDownloads();  // removes the folder and every file in it
  BrowserDownloads(const BrowserDownloads&) = delete;
  BrowserDownloads& operator=(const BrowserDownloads&) = delete;

  // A fresh, empty file for a download offered as `file_name`. The id can be taken from now on,
  // so hand it out only once the file is written (or withdraw it). Filesystem on failure.
  [[nodiscard]] Result<PreparedDownload> prepare(std::string file_name);
  // Forgets `id` and deletes its file: a write that failed. Nothing for an unknown id.
  void withdraw(std::string_view id);
  // The file of `id`, once; none for an id never prepared, already taken, withdrawn or expired.
  std::optional<TakenDownload> take(std::string_view id);

  const std::filesystem::path& folder() const { return folder_; }

 private:
  struct Entry {
    std::filesystem::path path;
    std::string file_name;
    std::int64_t expires_at_ms = 0;
  };
  BrowserDownloads(std::filesystem::path folder, const Clock& clock, std::int64_t lifetime_ms);
  void delete_expired_locked();

  const std::filesystem::path folder_;
  const Clock& clock_;
  const std::int64_t lifetime_ms_;
  std::mutex mutex_;
  std::map<std::string, Entry, std::less<>> entries_;  // GUARDED_BY(mutex_)
};

}  // namespace lumapost
