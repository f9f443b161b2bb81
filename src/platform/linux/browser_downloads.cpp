#include "platform/browser_downloads.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

#include "domain/clock.h"
#include "domain/ids.h"

namespace lumapost {
namespace {

constexpr std::string_view kFolderPrefix = "downloads-";

std::error_code last_error() { return {errno, std::generic_category()}; }

// The process id in a run folder's name "downloads-PID-XXXXXX"; 0 when the name is not one.
pid_t folder_owner(std::string_view name) {
  if (!name.starts_with(kFolderPrefix)) return 0;
  name.remove_prefix(kFolderPrefix.size());
  pid_t pid = 0;
  const auto [end, error] = std::from_chars(name.data(), name.data() + name.size(), pid);
  if (error != std::errc() || end == name.data() + name.size() || *end != '-') return 0;
  return pid;
}

// Folders of earlier runs whose process no longer exists: what a crash left behind. A live
// process (or one whose id was reused) keeps its folder; failures to remove are left for later.
void remove_abandoned_folders(const std::filesystem::path& parent) {
  std::error_code ignored;
  std::vector<std::filesystem::path> abandoned;
  for (const auto& entry : std::filesystem::directory_iterator(parent, ignored)) {
    const pid_t pid = folder_owner(entry.path().filename().string());
    if (pid > 0 && pid != ::getpid() && ::kill(pid, 0) != 0 && errno == ESRCH) abandoned.push_back(entry.path());
  }
  for (const auto& folder : abandoned) std::filesystem::remove_all(folder, ignored);
}

}  // namespace

Result<std::unique_ptr<BrowserDownloads>> BrowserDownloads::create(const std::filesystem::path& parent,
                                                                   const Clock& clock, std::int64_t lifetime_ms) {
  std::error_code error;
  std::filesystem::create_directories(parent, error);
  if (error) return fail(AppError::from_filesystem(error, "create download folder"));
  remove_abandoned_folders(parent);
  // mkdtemp makes the folder with mode 0700 under a name no other run can hold.
  std::string pattern = (parent / (std::string(kFolderPrefix) + std::to_string(::getpid()) + "-XXXXXX")).string();
  if (::mkdtemp(pattern.data()) == nullptr)
    return fail(AppError::from_filesystem(last_error(), "create download folder"));
  return std::unique_ptr<BrowserDownloads>(new BrowserDownloads(pattern, clock, lifetime_ms));
}

BrowserDownloads::BrowserDownloads(std::filesystem::path folder, const Clock& clock, std::int64_t lifetime_ms)
    : folder_(std::move(folder)), clock_(clock), lifetime_ms_(lifetime_ms) {}

BrowserDownloads::~BrowserDownloads() {
  std::error_code ignored;  // nothing is left to tell at shutdown; the next run removes what stays
  std::filesystem::remove_all(folder_, ignored);
}

Result<PreparedDownload> BrowserDownloads::prepare(std::string file_name) {
  std::lock_guard lock(mutex_);
  delete_expired_locked();
  PreparedDownload prepared{new_random_hex_id(), {}};
  prepared.path = folder_ / prepared.id;
  // Made here, exclusively and readable by the user alone, so the writer only truncates it.
  const int fd = ::open(prepared.path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  if (fd < 0) return fail(AppError::from_filesystem(last_error(), "create download file"));
  ::close(fd);
  entries_.emplace(prepared.id, Entry{prepared.path, std::move(file_name), clock_.now_ms() + lifetime_ms_});
  return prepared;
}

void BrowserDownloads::withdraw(std::string_view id) {
  std::lock_guard lock(mutex_);
  delete_expired_locked();
  const auto found = entries_.find(id);
  if (found == entries_.end()) return;
  std::error_code ignored;  // the folder goes at the end of the run in any case
  std::filesystem::remove(found->second.path, ignored);
  entries_.erase(found);
}

std::optional<TakenDownload> BrowserDownloads::take(std::string_view id) {
  std::lock_guard lock(mutex_);
  delete_expired_locked();
  const auto found = entries_.find(id);
  if (found == entries_.end()) return std::nullopt;
  Entry entry = std::move(found->second);
  entries_.erase(found);
  TakenDownload taken{std::make_unique<std::ifstream>(entry.path, std::ios::binary), 0, std::move(entry.file_name)};
  std::error_code error;
  taken.size = std::filesystem::file_size(entry.path, error);
  std::error_code ignored;
  std::filesystem::remove(entry.path, ignored);
  if (!*taken.stream || error) return std::nullopt;
  return taken;
}

void BrowserDownloads::delete_expired_locked() {
  const std::int64_t now = clock_.now_ms();
  std::error_code ignored;
  for (auto it = entries_.begin(); it != entries_.end();) {
    if (it->second.expires_at_ms > now) {
      ++it;
      continue;
    }
    std::filesystem::remove(it->second.path, ignored);
    it = entries_.erase(it);
  }
}

}  // namespace lumapost
