/*
 * Supplies the start-up pieces that setup_application calls in order: the clock, the libsecret
 * credential store, the app-lock state, the messaging transports keyed by kind, the desktop
 * adapter, and the background worker with its job handlers. Launch at start-up and the tray do
 * nothing and succeed. With LUMAPOST_TEST_HOOKS defined, environment variables can shift the
 * clock's start and point the Meta transport at another Graph endpoint.
 */
#include "app/setup_hooks.h"

#include <charconv>
#include <cstdlib>
#include <string_view>

#include "application/background/job_handler_registry.h"
#include "application/imports/import_job.h"
#include "application/background/queue_worker.h"
#include "application/campaigns/sending/send_runner.h"
#include "application/notifications/campaign_notifications.h"
#include "application/occasions/run_preparation.h"
#include "application/privacy/app_lock_loader.h"
#include "domain/messaging/unselected_transport.h"
#include "infrastructure/meta_cloud/meta_cloud_transport.h"
#include "platform/linux/libsecret_store.h"
#include "platform/linux/linux_desktop_integration.h"

namespace lumapost::setup_hooks {

// There is nothing to register here; it answers success whatever shell is passed.
Status add_launch_at_startup(ShellHandle*) { return {}; }

namespace {

#ifdef LUMAPOST_TEST_HOOKS
// The system clock moved so that it read `start_ms` when it was made.
class StartedClockForTesting final : public Clock {
 public:
  // Example: a start_ms of 1000 with the system clock at 5000 gives a shift of -4000, so a read
  // 250 ms later answers 1250.
  explicit StartedClockForTesting(std::int64_t start_ms)
      : shift_ms_(start_ms - SystemClock::instance().now_ms()) {}
  std::int64_t now_ms() const override { return SystemClock::instance().now_ms() + shift_ms_; }

 private:
  std::int64_t shift_ms_;
};
#endif

}  // namespace

Result<std::shared_ptr<const Clock>> make_clock() {
#ifdef LUMAPOST_TEST_HOOKS
  // Tests of whole runs (the worker's schedules, the browser tests) start the program at a set time.
  if (const char* start = std::getenv("LUMAPOST_TEST_CLOCK_START_MS"); start != nullptr && *start != '\0') {
    const std::string_view text(start);
    std::int64_t start_ms = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), start_ms);
    // from_chars must consume the whole text: "12x" stops at the x, and an out-of-range value sets
    // ec, so both fail. An empty value never reaches here.
    if (ec != std::errc() || end != text.data() + text.size()) {
      return fail(AppError::validation("LUMAPOST_TEST_CLOCK_START_MS must be whole milliseconds since the epoch"));
    }
    return std::make_shared<const StartedClockForTesting>(start_ms);
  }
#endif
  // The singleton is shared with a deleter that does nothing, so dropping the last shared_ptr
  // never deletes it.
  return std::shared_ptr<const Clock>(&SystemClock::instance(), [](const Clock*) {});
}

std::shared_ptr<SecureStore> make_secure_store() { return std::make_shared<LibsecretStore>(); }

Result<AppLockRuntime> load_app_lock_runtime(db::Connection& connection, SecureStore* store, std::int64_t now_ms) {
  // A null store fails here rather than being dereferenced by the loader.
  if (store == nullptr) return fail(AppError::internal("credential store is unavailable"));
  return lumapost::load_app_lock_runtime(connection, *store, now_ms);
}

namespace {

Result<std::shared_ptr<MetaCloudTransport>> build_meta_transport(std::shared_ptr<SecureStore> store,
                                                                 const std::filesystem::path& attachment_folder) {
#ifdef LUMAPOST_TEST_HOOKS
  // Tests of whole runs point the Meta transport at a fake Graph peer through the environment.
  const char* endpoint = std::getenv("LUMAPOST_TEST_GRAPH_ENDPOINT");
  if (endpoint != nullptr && *endpoint != '\0') {
    GraphEndpointForTesting peer;
    peer.base_url = endpoint;
    // The CA file is set only when the variable exists; an empty value is still set.
    if (const char* ca = std::getenv("LUMAPOST_TEST_GRAPH_CA"); ca != nullptr) peer.ca_file = ca;
    return build_meta_cloud_client_for_testing(std::move(store), attachment_folder, peer);
  }
#endif
  return build_meta_cloud_client(std::move(store), attachment_folder);
}

}  // namespace

Result<std::map<std::string, std::shared_ptr<MessagingTransport>, std::less<>>> build_transports(
    std::shared_ptr<SecureStore> store, const std::filesystem::path& attachment_folder) {
  LP_TRY(std::shared_ptr<MetaCloudTransport> meta, build_meta_transport(std::move(store), attachment_folder));
  std::map<std::string, std::shared_ptr<MessagingTransport>, std::less<>> transports;
  // Two transports are registered: the Meta client, and a placeholder under the unconfigured kind.
  transports.emplace(std::string(kMetaCloudTransportKind), std::move(meta));
  transports.emplace(std::string(kUnconfiguredTransportKind), std::make_shared<UnselectedTransport>());
  return transports;
}

std::shared_ptr<DesktopIntegration> make_desktop_integration(ShellHandle*) {
  return std::make_shared<LinuxDesktopIntegration>();
}

Result<std::shared_ptr<QueueWorkerControl>> start_worker(AppState& state, std::shared_ptr<DesktopIntegration>) {
  // Handlers of features not built yet are absent: the registry fails their jobs for good.
  auto handlers = std::make_shared<JobHandlerRegistry>();
  // The clock is captured by shared_ptr copy, which keeps it alive for as long as the registry
  // holds this hook.
  handlers->hooks.record_campaign_failed_notification = [clock = state.clock](db::Connection& db,
                                                                              const std::string& campaign_id,
                                                                              std::int64_t now) {
    return record_campaign_notification(db, *clock, campaign_id, kNotificationCampaignFailed, 0, 0, now);
  };
  handlers->hooks.deliver_campaign_notifications = deliver_campaign_notifications;
  handlers->hooks.run_due_occasions = [](AppState& app, std::int64_t now) -> Status {
    LP_TRY_STATUS(occasions::run_due_occasions(app, now));  // the count of due rules is not used
    return {};
  };
  imports::register_contact_import_job(*handlers);
  handlers->set_handler(std::string(job_vocabulary::kCampaignSend), [](AppState& app, const JobContext& job) {
    return campaigns::run_campaign_send_job(app, job.job_id, job.payload_json);
  });
  // The registry becomes const before the worker receives it, so no handler can be added through
  // it once the worker runs.
  std::shared_ptr<const JobHandlerRegistry> registry = std::move(handlers);
  LP_TRY(std::unique_ptr<QueueWorkerControl> control, spawn_queue_worker(state, std::move(registry)));
  // Unique ownership becomes shared so that AppRuntime and the weak_ptr hooks built in
  // setup_application can refer to the same worker.
  return std::shared_ptr<QueueWorkerControl>(std::move(control));
}

// There is no tray here; setup_application calls this only when a shell is given, and it succeeds
// without doing anything.
Status create_tray(AppState&, ShellHandle*) { return {}; }

}  // namespace lumapost::setup_hooks
