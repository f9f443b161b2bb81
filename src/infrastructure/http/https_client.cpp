#include "infrastructure/http/https_client.h"

#include <curl/curl.h>
#include <sodium.h>

#include <algorithm>
#include <charconv>
#include <cstring>
#include <mutex>
#include <string_view>
#include <vector>

#include "infrastructure/text/text_rules.h"

namespace lumapost {
namespace {

using Clock = std::chrono::steady_clock;

// What one transfer has seen so far; touched only by the thread running it.
struct Transfer {
  const HttpsClientSettings* settings = nullptr;
  CURL* easy = nullptr;
  int status = 0;
  std::uint64_t declared_length = 0;
  bool has_declared_length = false;
  bool headers_done = false;
  bool too_large = false;
  bool timed_out = false;
  bool connected = false;
  bool single_attempt = false;  // a text body: never sent on a second connection
  int attempts = 0;
  Clock::time_point last_activity = Clock::now();
  curl_off_t last_dl = 0;
  curl_off_t last_ul = 0;
  std::string body;
};

bool starts_with_ci(std::string_view text, std::string_view prefix) {
  if (text.size() < prefix.size()) return false;
  for (std::size_t i = 0; i < prefix.size(); ++i) {
    if (ascii_lowercase(text[i]) != prefix[i]) return false;
  }
  return true;
}

std::string_view trim_ows(std::string_view v) {
  while (!v.empty() && (v.front() == ' ' || v.front() == '\t')) v.remove_prefix(1);
  while (!v.empty() && (v.back() == ' ' || v.back() == '\t' || v.back() == '\r' || v.back() == '\n')) v.remove_suffix(1);
  return v;
}

size_t on_header(char* data, size_t size, size_t count, void* user) {
  auto* t = static_cast<Transfer*>(user);
  std::string_view line(data, size * count);
  t->last_activity = Clock::now();
  if (line.starts_with("HTTP/")) {
    // A new status line: an interim (1xx) answer may come before the final one.
    auto space = line.find(' ');
    int status = 0;
    if (space != std::string_view::npos) std::from_chars(line.data() + space + 1, line.data() + line.size(), status);
    t->status = status;
    t->has_declared_length = false;
    t->declared_length = 0;
  } else if (starts_with_ci(line, "content-length:")) {
    auto value = trim_ows(line.substr(15));
    auto [ptr, ec] = std::from_chars(value.data(), value.data() + value.size(), t->declared_length);
    // A length too big to represent is over any limit.
    if (ec == std::errc::result_out_of_range) t->declared_length = UINT64_MAX;
    t->has_declared_length = ec == std::errc() || ec == std::errc::result_out_of_range;
  } else if (trim_ows(line).empty() && t->status >= 200) {
    t->headers_done = true;
    if (t->has_declared_length && t->declared_length > t->settings->max_body_bytes) {
      t->too_large = true;
      return 0;  // refuse before any body byte is read
    }
  }
  return size * count;
}

size_t on_body(char* data, size_t size, size_t count, void* user) {
  auto* t = static_cast<Transfer*>(user);
  std::size_t n = size * count;
  t->last_activity = Clock::now();
  std::size_t bound = t->settings->max_body_bytes + 1;
  std::size_t take = std::min(n, bound - t->body.size());
  t->body.append(data, take);
  if (t->body.size() >= bound) {
    t->too_large = true;
    return 0;  // one byte past the limit is enough to know; stop reading
  }
  return n;
}

int on_progress(void* user, curl_off_t, curl_off_t dlnow, curl_off_t, curl_off_t ulnow) {
  auto* t = static_cast<Transfer*>(user);
  auto now = Clock::now();
  if (!t->connected) {
    // The connect limit covers the time until the TLS session stands. The pre-transfer time is
    // set once it does, and also on a kept-alive connection, where no handshake (and no
    // app-connect time) happens.
    curl_off_t pre_transfer = 0;
    if (curl_easy_getinfo(t->easy, CURLINFO_PRETRANSFER_TIME_T, &pre_transfer) != CURLE_OK || pre_transfer == 0) {
      return 0;
    }
    t->connected = true;
    t->last_activity = now;
  }
  if (dlnow != t->last_dl || ulnow != t->last_ul) {
    t->last_dl = dlnow;
    t->last_ul = ulnow;
    t->last_activity = now;
  }
  if (now - t->last_activity > t->settings->request_timeout) {
    t->timed_out = true;
    return 1;
  }
  return 0;
}

// Called once per attempt at the request, when its connection stands and before a byte of it is
// sent. curl makes a second attempt of its own only to send the request again on a fresh
// connection, when a kept-alive one closed before any answer byte; the peer may already have acted
// on the first copy of a text body (a message sent), so that attempt is refused and the request
// fails.
int on_prerequest(void* user, char*, char*, int, int) {
  auto* t = static_cast<Transfer*>(user);
  const bool again = t->attempts++ > 0;
  return again && t->single_attempt ? CURL_PREREQFUNC_ABORT : CURL_PREREQFUNC_OK;
}

size_t on_stream_read(char* buffer, size_t size, size_t count, void* user) {
  auto* body = static_cast<const StreamBody*>(user);
  std::ptrdiff_t n = body->file->read(buffer, size * count);
  return n < 0 ? CURL_READFUNC_ABORT : static_cast<size_t>(n);
}

int on_stream_seek(void* user, curl_off_t offset, int origin) {
  auto* file = static_cast<FileSource*>(user);
  return origin == SEEK_SET && file->seek(offset) ? CURL_SEEKFUNC_OK : CURL_SEEKFUNC_CANTSEEK;
}

size_t on_part_read(char* buffer, size_t size, size_t count, void* user) {
  std::ptrdiff_t n = static_cast<FileSource*>(user)->read(buffer, size * count);
  return n < 0 ? CURL_READFUNC_ABORT : static_cast<size_t>(n);
}

bool is_token(std::string_view name) {
  if (name.empty()) return false;
  return std::all_of(name.begin(), name.end(), [](unsigned char c) {
    return std::isalnum(c) || std::strchr("!#$%&'*+-.^_`|~", c) != nullptr;
  });
}

struct SlistDeleter {
  void operator()(curl_slist* list) const {
    // Header texts may hold credentials: wipe them before curl frees them.
    for (curl_slist* p = list; p != nullptr; p = p->next) sodium_memzero(p->data, std::strlen(p->data));
    curl_slist_free_all(list);
  }
};
struct EasyDeleter {
  void operator()(CURL* easy) const { curl_easy_cleanup(easy); }
};
struct MimeDeleter {
  void operator()(curl_mime* mime) const { curl_mime_free(mime); }
};

bool add_header(std::unique_ptr<curl_slist, SlistDeleter>& list, std::string line) {
  curl_slist* next = curl_slist_append(list.get(), line.c_str());
  sodium_memzero(line.data(), line.size());
  if (next == nullptr) return false;
  list.release();
  list.reset(next);
  return true;
}

bool set_body(CURL* easy, const HttpRequest& request, std::unique_ptr<curl_slist, SlistDeleter>& headers,
              std::unique_ptr<curl_mime, MimeDeleter>& mime) {
  if (request.method == HttpMethod::kGet) return curl_easy_setopt(easy, CURLOPT_HTTPGET, 1L) == CURLE_OK;
  if (request.method == HttpMethod::kDelete) return curl_easy_setopt(easy, CURLOPT_CUSTOMREQUEST, "DELETE") == CURLE_OK;
  curl_easy_setopt(easy, CURLOPT_POST, 1L);
  if (const auto* text = std::get_if<TextBody>(&request.body)) {
    // Handed over whole (not read piece by piece), a small body leaves in the same write as the
    // headers: one TLS record and one send per request instead of two.
    curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(text->data.size()));
    curl_easy_setopt(easy, CURLOPT_POSTFIELDS, text->data.data());
    return add_header(headers, "Content-Type: " + text->content_type);
  }
  if (const auto* stream = std::get_if<StreamBody>(&request.body)) {
    curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(stream->length));
    curl_easy_setopt(easy, CURLOPT_READFUNCTION, on_stream_read);
    curl_easy_setopt(easy, CURLOPT_READDATA, stream);
    curl_easy_setopt(easy, CURLOPT_SEEKFUNCTION, on_stream_seek);
    curl_easy_setopt(easy, CURLOPT_SEEKDATA, stream->file);
    return add_header(headers, "Content-Type: " + stream->content_type);
  }
  if (const auto* form = std::get_if<MultipartBody>(&request.body)) {
    mime.reset(curl_mime_init(easy));
    if (!mime) return false;
    for (const auto& part : form->parts) {
      curl_mimepart* p = curl_mime_addpart(mime.get());
      if (p == nullptr) return false;
      if (const auto* t = std::get_if<MultipartTextPart>(&part)) {
        curl_mime_name(p, t->name.c_str());
        curl_mime_data(p, t->value.data(), t->value.size());
      } else {
        const auto& f = std::get<MultipartFilePart>(part);
        curl_mime_name(p, f.name.c_str());
        curl_mime_filename(p, f.file_name.c_str());
        curl_mime_type(p, f.content_type.c_str());
        curl_mime_data_cb(p, f.length, on_part_read, on_stream_seek, nullptr, f.file);
      }
    }
    return curl_easy_setopt(easy, CURLOPT_MIMEPOST, mime.get()) == CURLE_OK;
  }
  curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE_LARGE, curl_off_t{0});
  return curl_easy_setopt(easy, CURLOPT_POSTFIELDS, "") == CURLE_OK;
}

HttpFailure classify(CURLcode rc, const Transfer& t) {
  if (t.too_large) return HttpFailure::kBodyTooLarge;
  if (t.headers_done) return HttpFailure::kBodyReadFailed;
  if (t.timed_out || rc == CURLE_OPERATION_TIMEDOUT) return HttpFailure::kTimedOut;
  switch (rc) {
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_RESOLVE_PROXY:
    case CURLE_COULDNT_CONNECT:
    case CURLE_SSL_CONNECT_ERROR:
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SSL_CERTPROBLEM:
    case CURLE_SSL_CACERT_BADFILE:
    case CURLE_SSL_ISSUER_ERROR:
    case CURLE_SSL_PINNEDPUBKEYNOTMATCH:
    case CURLE_SSL_INVALIDCERTSTATUS:
      return HttpFailure::kConnectFailed;
    case CURLE_UNSUPPORTED_PROTOCOL:
      return HttpFailure::kRefused;
    default:
      return HttpFailure::kSendFailed;
  }
}

}  // namespace

// Idle connection handles. A handle keeps its open connections and TLS session cache across
// curl_easy_reset, which is what lets the next request skip the handshake; it is reset when it
// comes back, so no option of one request (a pointer to a freed body or header list) reaches the
// next. A few are kept: one per thread that sends at the same moment (the worker, a command).
class HttpsClient::HandlePool {
 public:
  static constexpr std::size_t kMaxIdle = 4;

  // A handle taken from the pool, given back when it goes out of scope.
  class Lease {
   public:
    Lease(HandlePool& pool, std::unique_ptr<CURL, EasyDeleter> easy) : pool_(pool), easy_(std::move(easy)) {}
    Lease(const Lease&) = delete;
    Lease& operator=(const Lease&) = delete;
    ~Lease() { pool_.give_back(std::move(easy_)); }
    CURL* get() const { return easy_.get(); }

   private:
    HandlePool& pool_;
    std::unique_ptr<CURL, EasyDeleter> easy_;
  };

  HandlePool() = default;
  HandlePool(const HandlePool&) = delete;
  HandlePool& operator=(const HandlePool&) = delete;
  ~HandlePool() {
    for (CURL* easy : idle_) curl_easy_cleanup(easy);
  }

  // An idle handle, or a new one (null when curl cannot make one).
  Lease take() {
    {
      std::lock_guard lock(mutex_);
      if (!idle_.empty()) {
        CURL* easy = idle_.back();
        idle_.pop_back();
        return Lease(*this, std::unique_ptr<CURL, EasyDeleter>(easy));
      }
    }
    return Lease(*this, std::unique_ptr<CURL, EasyDeleter>(curl_easy_init()));
  }

 private:
  void give_back(std::unique_ptr<CURL, EasyDeleter> easy) {
    if (!easy) return;
    curl_easy_reset(easy.get());
    std::lock_guard lock(mutex_);
    if (idle_.size() < kMaxIdle) idle_.push_back(easy.release());
  }

  std::mutex mutex_;
  std::vector<CURL*> idle_;  // GUARDED_BY(mutex_)
};

bool is_safe_header_value(std::string_view value) {
  return std::none_of(value.begin(), value.end(), [](unsigned char c) { return c < 0x20 || c == 0x7F; });
}

std::expected<std::shared_ptr<HttpsClient>, std::string> HttpsClient::create(HttpsClientSettings settings) {
  static std::once_flag once;
  static CURLcode global = CURLE_OK;
  std::call_once(once, [] { global = curl_global_init(CURL_GLOBAL_DEFAULT); });
  if (global != CURLE_OK) return std::unexpected("libcurl could not initialize");
  const curl_version_info_data* info = curl_version_info(CURLVERSION_NOW);
  if (info == nullptr || (info->features & CURL_VERSION_SSL) == 0) return std::unexpected("libcurl has no TLS support");
  if (sodium_init() < 0) return std::unexpected("libsodium could not initialize");
  return std::shared_ptr<HttpsClient>(new HttpsClient(std::move(settings), std::make_unique<HandlePool>()));
}

HttpsClient::HttpsClient(HttpsClientSettings settings, std::unique_ptr<HandlePool> pool)
    : settings_(std::move(settings)), pool_(std::move(pool)) {}

HttpsClient::~HttpsClient() = default;

std::expected<HttpResponse, HttpFailure> HttpsClient::send(const HttpRequest& request) const {
  if (!starts_with_ci(request.url, "https://")) return std::unexpected(HttpFailure::kRefused);
  for (const auto& h : request.headers) {
    if (!is_token(h.name) || !is_safe_header_value(h.value)) return std::unexpected(HttpFailure::kRefused);
  }
  // Declared before the header list and the form, so the handle goes back to the pool (its
  // options reset) only after they are freed, as a handle of its own was cleaned up before.
  HandlePool::Lease easy = pool_->take();
  if (!easy.get()) return std::unexpected(HttpFailure::kSendFailed);
  CURL* e = easy.get();
  Transfer t;
  t.settings = &settings_;
  t.easy = e;

  std::unique_ptr<curl_slist, SlistDeleter> headers;
  std::unique_ptr<curl_mime, MimeDeleter> mime;
  t.single_attempt = std::holds_alternative<TextBody>(request.body);
  // An empty "Expect:" keeps curl from waiting for a 100-continue before large bodies.
  bool ok = add_header(headers, "Expect:");
  for (const auto& h : request.headers) ok = ok && add_header(headers, h.name + ": " + h.value);
  ok = ok && set_body(e, request, headers, mime);
  if (!ok) return std::unexpected(HttpFailure::kRefused);

  curl_easy_setopt(e, CURLOPT_URL, request.url.c_str());
  curl_easy_setopt(e, CURLOPT_PROTOCOLS_STR, "https");
  curl_easy_setopt(e, CURLOPT_REDIR_PROTOCOLS_STR, "https");
  curl_easy_setopt(e, CURLOPT_FOLLOWLOCATION, 0L);
  curl_easy_setopt(e, CURLOPT_SSL_VERIFYPEER, 1L);
  curl_easy_setopt(e, CURLOPT_SSL_VERIFYHOST, 2L);
  curl_easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(e, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(settings_.connect_timeout.count()));
  curl_easy_setopt(e, CURLOPT_USERAGENT, settings_.user_agent.c_str());
  curl_easy_setopt(e, CURLOPT_HTTPHEADER, headers.get());
  curl_easy_setopt(e, CURLOPT_HEADERFUNCTION, on_header);
  curl_easy_setopt(e, CURLOPT_HEADERDATA, &t);
  curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, on_body);
  curl_easy_setopt(e, CURLOPT_WRITEDATA, &t);
  curl_easy_setopt(e, CURLOPT_NOPROGRESS, 0L);
  curl_easy_setopt(e, CURLOPT_XFERINFOFUNCTION, on_progress);
  curl_easy_setopt(e, CURLOPT_XFERINFODATA, &t);
  curl_easy_setopt(e, CURLOPT_PREREQFUNCTION, on_prerequest);
  curl_easy_setopt(e, CURLOPT_PREREQDATA, &t);
#ifdef LUMAPOST_TEST_HOOKS
  if (!settings_.ca_file_for_testing.empty()) curl_easy_setopt(e, CURLOPT_CAINFO, settings_.ca_file_for_testing.c_str());
#endif

  CURLcode rc = curl_easy_perform(e);
  if (t.too_large || rc != CURLE_OK) return std::unexpected(classify(rc, t));
  return HttpResponse{t.status, std::move(t.body)};
}

}  // namespace lumapost
