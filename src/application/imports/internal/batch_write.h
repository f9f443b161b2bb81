// The import job's fast path for one batch: the rows written set-based, with the same results
// as writing each in its own savepoint through write_import_row.
//
// The contact search index (FTS5) writes a segment at every statement that touches it, so one
// statement per row costs a flush per row. Here every row is first checked in C++ and by reads
// (record, custom values, the matched contact, a phone or e-mail already taken, also by an
// earlier row of the batch); a row that would fail is marked failed and nothing of it is
// written. The others are staged into TEMP tables, and contacts and phones are written by one
// statement per table and kind of write for the whole batch (an update that changes nothing but
// updated_at sets only that column, and a phone that changes nothing is left alone); tags,
// values, notes, audit rows and row marks follow, one statement per table, in row order
// (batch_extras.h).
//
// The number of rows written (the others were marked failed). None (or an error) means the
// caller must roll the batch back and write it row by row: when rows of the batch touch the same
// contact or identity in ways that only the row order decides (an update and a new row sharing a
// phone or e-mail, one contact updated twice), or when a set-based statement fails (a constraint
// that only the row path can pin on its row).
//
// Thread-safety: under the caller's database lock, inside the batch's transaction and a
// savepoint the caller rolls back on none or an error.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "application/imports/internal/import_batch.h"

namespace lumapost::imports::internal {

[[nodiscard]] Result<std::optional<std::int64_t>> write_batch_set_based(const BatchContext& b,
                                                                        const std::vector<BatchRow>& rows);

}  // namespace lumapost::imports::internal
