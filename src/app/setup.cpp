#include "app/setup.h"

#include <cstdlib>

#include "infrastructure/database/database.h"

namespace lumapost {

// TODO(#8): the full start-up order; this opens the database in the chosen folder only.
Result<std::unique_ptr<AppRuntime>> setup_application(const SetupOptions& options) {
  auto runtime = std::make_unique<AppRuntime>();
  std::filesystem::path base;
  if (options.data_dir) {
    base = *options.data_dir;
  } else if (const char* home = std::getenv("HOME")) {
    base = std::filesystem::path(home) / ".local/share/com.norvane.lumapost";
  } else {
    return fail(AppError::internal("no data folder"));
  }
  runtime->roaming_dir = base;
  runtime->local_dir = base;
  std::error_code ec;
  std::filesystem::create_directories(base, ec);
  if (ec) return fail(AppError::from_filesystem(ec, "create data folder"));
  runtime->state = std::make_unique<AppState>();
  runtime->state->clock = std::shared_ptr<const Clock>(&SystemClock::instance(), [](const Clock*) {});
  LP_TRY(runtime->state->db, open_database(base / "lumapost.db", *runtime->state->clock));
  return runtime;
}

}  // namespace lumapost
