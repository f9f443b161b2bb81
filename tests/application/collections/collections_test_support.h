// A fixture over the migrated database for the tag, membership and lead-source tests: contacts
// and phone rows seeded by SQL.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "support/migrated_db_test.h"
#include "support/seed_rows.h"
#include "support/text_builders.h"

namespace lumapost::testing {

class CollectionsDbTest : public MigratedDbTest {
 protected:
  // A contact `id` named `name`; `archived_at` and `deleted_at` are SQL.
  void add_contact(const std::string& id, const std::string& name, const std::string& archived_at = "NULL",
                   const std::string& deleted_at = "NULL") {
    exec(seed_contact_sql(id, archived_at, deleted_at) + "UPDATE contacts SET display_name = '" + name +
         "' WHERE id = '" + id + "';");
  }

  void add_phone(const std::string& contact_id, const std::string& raw, bool primary, std::int64_t created_at) {
    exec("INSERT INTO contact_identifiers (id, contact_id, account_id, identifier_type, raw_value, normalized_value, "
         "is_primary, created_at) VALUES ('" + contact_id + raw + "', '" + contact_id + "', NULL, 'phone', '" + raw +
         "', '" + raw + "', " + (primary ? "1" : "0") + ", " + std::to_string(created_at) + ");");
  }

};

}  // namespace lumapost::testing
