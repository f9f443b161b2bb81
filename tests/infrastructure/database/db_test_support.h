// Helpers for database tests: a scratch folder, one-value queries and a text dump of the schema.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "domain/ids.h"
#include "infrastructure/database/sqlite.h"

namespace lumapost::testing {

// A fresh folder under the system temporary folder, removed with the object.
class ScratchFolder {
 public:
  ScratchFolder() : path_(std::filesystem::temp_directory_path() / ("lumapost-db-" + new_uuid_v7())) {}
  ~ScratchFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

// Every row of `sql` with its columns joined by "|" (NULL shown as "NULL"); fails the test on error.
inline std::vector<std::string> rows(db::Connection& c, std::string_view sql, const char* param = nullptr) {
  std::vector<std::string> out;
  auto stmt = c.prepare(sql);
  if (!stmt) {
    ADD_FAILURE() << "prepare failed: " << sql << ": " << c.last_error_message();
    return out;
  }
  if (param != nullptr) stmt->bind(1, param);
  while (true) {
    auto more = stmt->step();
    if (!more) {
      ADD_FAILURE() << "step failed: " << sql << ": " << c.last_error_message();
      break;
    }
    if (!*more) break;
    std::string row;
    for (int i = 0; i < stmt->column_count(); ++i) {
      if (i > 0) row += "|";
      row += stmt->is_null(i) ? "NULL" : stmt->column_text(i);
    }
    out.push_back(std::move(row));
  }
  return out;
}

inline std::string one(db::Connection& c, std::string_view sql) {
  auto r = rows(c, sql);
  return r.empty() ? "<no row>" : r.front();
}

inline void exec(db::Connection& c, std::string_view sql) {
  ASSERT_TRUE(c.execute_script(sql).has_value()) << sql << ": " << c.last_error_message();
}

// A private in-memory database with foreign keys enforced, as every opened database has them.
inline std::unique_ptr<db::Connection> open_memory_database() {
  auto opened = db::Connection::open(":memory:");
  EXPECT_TRUE(opened.has_value());
  EXPECT_TRUE((*opened)->execute("PRAGMA foreign_keys = ON").has_value());
  return std::move(*opened);
}

// A test on a private in-memory database; `open_with` opens it and runs `script` (tables, rows).
class MemoryDatabaseTest : public ::testing::Test {
 protected:
  void open_with(std::string_view script) {
    auto opened = db::Connection::open(":memory:");
    ASSERT_TRUE(opened.has_value());
    db_ = std::move(*opened);
    exec(*db_, script);
  }

  std::unique_ptr<db::Connection> db_;
};

// The schema as text, in the format of expected_schema.txt: tables with their ordered columns and
// created indexes, then triggers. SQLite's own tables and the full-text tables' storage are left out.
inline std::string dump_schema(db::Connection& c) {
  std::string out;
  const auto tables = rows(c,
                           "SELECT name FROM sqlite_schema WHERE type = 'table' AND name NOT LIKE 'sqlite_%' "
                           "AND name NOT IN (SELECT f.name || s.suffix FROM sqlite_schema f, (SELECT '_data' AS suffix "
                           "UNION ALL SELECT '_idx' UNION ALL SELECT '_content' UNION ALL SELECT '_docsize' UNION ALL "
                           "SELECT '_config') s WHERE f.sql LIKE 'CREATE VIRTUAL TABLE%') ORDER BY name");
  for (const std::string& table : tables) {
    out += "table " + table + "\n";
    for (const std::string& column :
         rows(c, "SELECT '  column ' || name || ' type=' || type || ' notnull=' || \"notnull\" || ' default=' || "
                 "coalesce(dflt_value, '') || ' pk=' || pk FROM pragma_table_info(?1) ORDER BY cid",
              table.c_str())) {
      out += column + "\n";
    }
    for (const std::string& index :
         rows(c, "SELECT '  index ' || l.name || ' unique=' || l.\"unique\" || ' partial=' || l.partial || ' (' || "
                 "(SELECT group_concat(k, ', ') FROM (SELECT coalesce(x.name, '<expr>') || CASE WHEN x.\"desc\" "
                 "THEN ' DESC' ELSE '' END || CASE WHEN x.coll = 'NOCASE' THEN ' NOCASE' ELSE '' END AS k FROM "
                 "pragma_index_xinfo(l.name) x WHERE x.key = 1 ORDER BY x.seqno)) || ')' FROM pragma_index_list(?1) l "
                 "WHERE l.origin = 'c' ORDER BY l.name",
              table.c_str())) {
      out += index + "\n";
    }
  }
  for (const std::string& trigger :
       rows(c, "SELECT 'trigger ' || name || ' on ' || tbl_name FROM sqlite_schema WHERE type = 'trigger' ORDER BY name")) {
    out += trigger + "\n";
  }
  return out;
}

}  // namespace lumapost::testing
