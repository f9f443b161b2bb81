// The cell-to-text rules shared by every workbook format.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace lumapost::spreadsheet::internal {

// A stored number (surrounding ASCII white space allowed) as the shortest fixed-notation decimal
// that reads back to the same double: "60123456789", "0.15", "-3"; -0 gives "0". None for text
// that is not a finite number.
[[nodiscard]] std::optional<std::string> number_text(std::string_view stored);
[[nodiscard]] std::string number_text(double value);

// "false" for a stored 0, "true" for any other number; none for text that is not a number.
[[nodiscard]] std::optional<std::string> boolean_text(std::string_view stored);

// True for "#DIV/0!", "#N/A", "#NAME?", "#NULL!", "#NUM!", "#REF!" and "#VALUE!".
[[nodiscard]] bool is_error_value(std::string_view stored);

// Appends `more` to `text` while `text` is shorter than `cap` bytes; the cut falls on a UTF-8
// boundary at or after `cap`, so a cut text still holds more than cap / 4 characters.
void append_capped(std::string& text, std::string_view more, std::size_t cap);

// The serial of a calendar date and time as the 1900 date system counts it: days since
// 1899-12-30, the time of day as the fraction. None unless y-m-d is a real date.
[[nodiscard]] std::optional<double> date_serial(int year, unsigned month, unsigned day, double seconds_of_day);

}  // namespace lumapost::spreadsheet::internal
