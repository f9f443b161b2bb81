// Rebuilding import_rows keeps every stored row as it was (rowids included), and the table keeps
// its keys, references and resolution check (exact words only, letter case included).
#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "fakes/fake_clock.h"
#include "infrastructure/database/db_test_support.h"
#include "infrastructure/database/migrations.h"
#include "support/expected_matchers.h"

namespace lumapost::db {
namespace {

using lumapost::testing::FakeClock;
using lumapost::testing::IsOk;
using lumapost::testing::one;
using lumapost::testing::open_memory_database;

// quote() renders every value with its type and exact bytes, so a text '5' and an integer 5 come
// out differently and NULL shows as NULL. The whole table, rowid first and ordered by rowid,
// becomes one string, so any change of value, type or rowid during the rebuild changes it.
constexpr char kEveryRow[] =
    "SELECT group_concat(quote(rowid) || ',' || quote(id) || ',' || quote(import_session_id) || ',' || "
    "quote(row_number) || ',' || quote(raw_json) || ',' || quote(normalized_json) || ',' || quote(status) || ',' || "
    "quote(error_code) || ',' || quote(source_identity) || ',' || quote(duplicate_of_row_number) || ',' || "
    "quote(existing_contact_id) || ',' || quote(imported_contact_id) || ',' || quote(resolution) || ',' || "
    "quote(updated_at), char(10)) FROM (SELECT rowid, * FROM import_rows ORDER BY rowid)";
// Lists each foreign key as "from>table.to on_delete", ordered by source column, so a changed
// target or ON DELETE action also shows in the comparison.
constexpr char kReferences[] =
    "SELECT group_concat(\"from\" || '>' || \"table\" || '.' || \"to\" || ' ' || on_delete, '; ') "
    "FROM (SELECT * FROM pragma_foreign_key_list('import_rows') ORDER BY \"from\")";

TEST(ImportRowsLeanMigration, KeepsStoredRowsByteForByteAndTheTableItsKeys) {
  auto c = open_memory_database();
  const auto all = built_in_migrations();
  // Counts the migrations below version 53. The assert that follows checks that the one at that
  // position is import_rows_lean, so all.first(before) stops just before it and the inserts below
  // meet the table in its earlier shape.
  std::size_t before = 0;
  while (before < all.size() && all[before].version < 53) ++before;
  ASSERT_EQ(all[before].name, "import_rows_lean");
  FakeClock clock;
  ASSERT_THAT(run_migrations(*c, all.first(before), clock), IsOk());

  // Rowids out of order and with a gap, a staged row, a prepared one matching a contact, texts
  // with quotes, line breaks and non-ASCII characters, and a second session.
  ASSERT_THAT(c->execute_script(R"sql(
INSERT INTO workspaces (id, name, created_at, updated_at) VALUES ('local', 'Local', 1, 1);
INSERT INTO contacts (id, workspace_id, display_name, created_at, updated_at) VALUES ('c1', 'local', 'Ann', 1, 1);
INSERT INTO import_sessions (id, workspace_id, source_type, status, created_at) VALUES
  ('s1', 'local', 'csv', 'ready', 1), ('s2', 'local', 'paste', 'staged', 2);
INSERT INTO import_rows (rowid, id, import_session_id, row_number, raw_json, normalized_json, status, error_code,
                         source_identity, duplicate_of_row_number, existing_contact_id, imported_contact_id,
                         resolution, updated_at) VALUES
  (7, 'r1', 's1', 1, '{"Name":"Ann \"A\"\nB","Phone":"+60 12"}', '{"phone":"+6012","displayName":"Ann"}',
   'existing', NULL, '+6012', NULL, 'c1', NULL, 'update', 5),
  (3, 'r2', 's1', 2, '{"Name":"Zoë 李","Phone":"+60 12"}', '{"phone":"+6012","displayName":"Zoë 李"}',
   'duplicate', 'DUPLICATE_IN_FILE', '+6012', 1, NULL, NULL, 'skip', 5),
  (12, 'r3', 's2', 1, '{"Name":""}', NULL, 'staged', NULL, NULL, NULL, NULL, NULL, 'skip', NULL);
)sql"),
              IsOk())
      << c->last_error_message();
  // Both snapshots are taken on the earlier table shape, before the rebuild runs.
  const std::string stored = one(*c, kEveryRow);
  const std::string references = one(*c, kReferences);

  // The earlier versions are already recorded, so this run applies only the remaining ones, the
  // rebuild among them.
  ASSERT_THAT(run_migrations(*c, all, clock), IsOk());

  EXPECT_EQ(one(*c, kEveryRow), stored);
  EXPECT_EQ(one(*c, kReferences), references);
  EXPECT_EQ(one(*c, "SELECT count(*) FROM pragma_foreign_key_check"), "0");
  // The two automatic indexes stand for the two key constraints that the failing inserts below run
  // into: the id and the session/row-number pair.
  EXPECT_EQ(one(*c, "SELECT group_concat(name, ' ') FROM (SELECT name FROM pragma_index_list('import_rows') "
                    "ORDER BY name)"),
            "idx_import_rows_review sqlite_autoindex_import_rows_1 sqlite_autoindex_import_rows_2");
  // A database built from scratch with the full list; equal dumps mean the rebuilt table has the
  // same columns, indexes and triggers as the one created directly.
  auto fresh = open_memory_database();
  ASSERT_THAT(run_migrations(*fresh, all, clock), IsOk());
  EXPECT_EQ(lumapost::testing::dump_schema(*c), lumapost::testing::dump_schema(*fresh));

  // The keys and the check still hold, and removing a session still takes its rows.
  EXPECT_FALSE(c->execute("INSERT INTO import_rows (id, import_session_id, row_number, raw_json, status) "
                          "VALUES ('r9', 's1', 2, '{}', 'staged')").has_value());
  // The insert above reuses row number 2 within s1; this one reuses the id r1 with a free row
  // number. Both must be refused.
  EXPECT_FALSE(c->execute("INSERT INTO import_rows (id, import_session_id, row_number, raw_json, status) "
                          "VALUES ('r1', 's1', 9, '{}', 'staged')").has_value());
  // The check compares exact text: "Skip" differs only in letter case, while "maybe" and "" are
  // outside the list, so only the three lowercase words pass.
  for (const char* resolution : {"create", "update", "skip", "maybe", "Skip", ""}) {
    SCOPED_TRACE(resolution);
    const bool allowed = std::string_view(resolution) == "create" || std::string_view(resolution) == "update" ||
                         std::string_view(resolution) == "skip";
    // Each update on r1 must succeed exactly when the word is allowed.
    EXPECT_EQ(c->execute("UPDATE import_rows SET resolution = '" + std::string(resolution) + "' WHERE id = 'r1'")
                  .has_value(),
              allowed);
  }
  // A session id with no import_sessions row is refused, because open_memory_database turned
  // foreign keys on.
  EXPECT_FALSE(c->execute("INSERT INTO import_rows (id, import_session_id, row_number, raw_json, status) "
                          "VALUES ('r9', 'gone', 1, '{}', 'staged')").has_value());
  ASSERT_THAT(c->execute("DELETE FROM import_sessions WHERE id = 's1'"), IsOk());
  // Deleting s1 took r1 and r2 with it, so only r3 of session s2 is left.
  EXPECT_EQ(one(*c, "SELECT group_concat(id) FROM import_rows"), "r3");
}

}  // namespace
}  // namespace lumapost::db
