#include "infrastructure/database/database.h"

namespace lumapost {

// TODO(#3): connection settings, migrations, default rows and the integrity check.
Result<std::unique_ptr<Database>> open_database(const std::filesystem::path& path, const Clock& /*clock*/) {
  LP_TRY(auto connection, db::Connection::open(path.string()));
  LP_TRY_STATUS(connection->execute("PRAGMA foreign_keys = ON"));
  return std::make_unique<Database>(std::move(connection));
}

}  // namespace lumapost
