// AppState: the one state built at start-up and handed to every command and to the worker.
// Built once and never replaced; the registry and adapters are immutable after start-up and
// shared by reference counting. `db` and `app_lock` are two independent mutexes: never hold both.
#pragma once

#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "application/privacy/app_lock_runtime.h"
#include "domain/clock.h"
#include "infrastructure/database/database.h"
#include "platform/data_folders.h"
#include "platform/desktop_integration.h"
#include "platform/secure_store.h"

namespace lumapost {

class MessagingTransport;

struct AppLockState {
  std::mutex mutex;
  AppLockRuntime runtime;
};

struct AppState {
  // Transport kind ("meta_cloud", "unconfigured") to its one shared transport.
  std::map<std::string, std::shared_ptr<MessagingTransport>, std::less<>> transports;
  std::shared_ptr<DesktopIntegration> desktop;
  std::shared_ptr<SecureStore> secure_store;
  std::unique_ptr<Database> db;
  // The data folders set-up resolved; none in states built without them (tests).
  std::optional<DataFolders> folders;
  AppLockState app_lock;
  // Where "now" comes from; never null: the system clock (not owned) unless start-up or a test
  // injects another.
  std::shared_ptr<const Clock> clock{std::shared_ptr<const Clock>{}, &SystemClock::instance()};
};

}  // namespace lumapost
