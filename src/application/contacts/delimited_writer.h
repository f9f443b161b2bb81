// The delimited record writer of the contact export and the import template.
//
// Thread-safety: writes to the caller's stream only.
#pragma once

#include <ostream>
#include <string>
#include <vector>

#include "domain/app_error.h"

namespace lumapost::contacts {

// Writes `fields` joined by `separator` (',' or '\t'), each in double quotes with inner quotes
// doubled, an apostrophe inside the quotes before a field starting with a tab, a carriage
// return, '+', '-', '=' or '@' (so spreadsheets never run it as a formula), then CR LF.
// A failed stream gives Filesystem; what was written before stays.
[[nodiscard]] Status write_delimited_row(std::ostream& out, const std::vector<std::string>& fields, char separator);

}  // namespace lumapost::contacts
