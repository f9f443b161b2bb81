// The app's own SQL functions as an extension of the sqlite3 shell, for tests that write the
// database through the shell (the browser tests' seeding): its phone triggers call
// phone_digit_bits(), which only the app's connections have otherwise.
//   sqlite3 -cmd ".load build/debug/tests/lumapost_sqlite_functions sqlite3_lumapost_init" lumapost.db
#include <sqlite3.h>

#include "infrastructure/database/phone_digit_bits.h"

extern "C" int sqlite3_lumapost_init(sqlite3* db, char** /*error*/, const sqlite3_api_routines* /*api*/) {
  return lumapost::db::register_phone_digit_bits(db);
}
