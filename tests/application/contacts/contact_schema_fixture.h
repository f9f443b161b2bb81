// An in-memory database holding the contact tables (see contact_schema_sql.h).
#pragma once

#include <memory>

#include <gtest/gtest.h>

#include "application/contacts/contact_schema_sql.h"
#include "infrastructure/database/sqlite.h"

namespace lumapost::testing {

// Opens a fresh in-memory database and runs the whole schema script on it, so each caller starts
// from the seed rows alone; open and script failures are non-fatal expectations, the script's
// error text formatted into the message.
inline std::unique_ptr<db::Connection> open_contacts_test_database() {
  auto connection = db::Connection::open(":memory:");
  EXPECT_TRUE(connection.has_value());
  auto created = (*connection)->execute_script(kContactSchemaSql);
  EXPECT_TRUE(created.has_value()) << (created ? "" : format_app_error(created.error()));
  return std::move(*connection);
}

}  // namespace lumapost::testing
