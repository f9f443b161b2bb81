/*
 * Converts stored cell values into the text the workbook readers hand on. Numbers are parsed with
 * only ASCII white space trimmed and printed in shortest fixed form, and booleans reuse that
 * parse. Error literals are matched exactly, append_capped bounds cell text without splitting a
 * UTF-8 sequence, and date_serial turns a calendar date into a 1900-system serial.
 */
#include "infrastructure/spreadsheet/internal/cell_text.h"

#include <array>
#include <charconv>
#include <chrono>
#include <cmath>

namespace lumapost::spreadsheet::internal {
namespace {

// All-space text gives an empty view.
std::string_view trim_ascii(std::string_view text) {
  constexpr std::string_view kSpace = " \t\r\n";
  const auto first = text.find_first_not_of(kSpace);
  if (first == std::string_view::npos) return {};
  return text.substr(first, text.find_last_not_of(kSpace) - first + 1);
}

// std::from_chars refuses a leading '+', and isfinite refuses infinities, so "+1" and "inf" give
// none.
std::optional<double> parse_number(std::string_view stored) {
  const std::string_view text = trim_ascii(stored);
  double value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (text.empty() || error != std::errc() || end != text.data() + text.size() || !std::isfinite(value)) {
    return std::nullopt;
  }
  return value;
}

}  // namespace

std::string number_text(double value) {
  // -0 compares equal to 0, which is how it prints "0". Fixed to_chars without a precision gives
  // the shortest round-trip form, so 1e20 prints as 21 digits.
  if (value == 0) return "0";
  // The widest fixed form of a finite double is 309 integer digits or 1074 fractional ones.
  std::array<char, 1100> buffer;
  const auto result = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value, std::chars_format::fixed);
  return std::string(buffer.data(), result.ptr);
}

std::optional<std::string> number_text(std::string_view stored) {
  const std::optional<double> value = parse_number(stored);
  if (!value) return std::nullopt;
  return number_text(*value);
}

std::optional<std::string> boolean_text(std::string_view stored) {
  const std::optional<double> value = parse_number(stored);
  if (!value) return std::nullopt;
  // "0", "-0" and "0.0" give "false"; " 2.5 " gives "true".
  return std::string(*value == 0 ? "false" : "true");
}

bool is_error_value(std::string_view stored) {
  // Exact, case-sensitive and untrimmed: "#n/a" and " #N/A" are not errors.
  for (std::string_view known : {"#DIV/0!", "#N/A", "#NAME?", "#NULL!", "#NUM!", "#REF!", "#VALUE!"}) {
    if (stored == known) return true;
  }
  return false;
}

// Stops only at a lead byte once the cap is reached, so a character begun below the cap is
// completed: with 9 bytes held, cap 10 and more "é!", "é" is taken (11 bytes) and "!" dropped.
void append_capped(std::string& text, std::string_view more, std::size_t cap) {
  std::size_t take = 0;
  while (take < more.size()) {
    const bool continuation = (static_cast<unsigned char>(more[take]) & 0xC0) == 0x80;
    if (text.size() + take >= cap && !continuation) break;
    ++take;
  }
  text.append(more.substr(0, take));
}

std::optional<double> date_serial(int year, unsigned month, unsigned day, double seconds_of_day) {
  using namespace std::chrono;
  const year_month_day date{std::chrono::year(year), std::chrono::month(month), std::chrono::day(day)};
  if (!date.ok()) return std::nullopt;
  // 1900-01-01 gives 2, and noon adds 0.5.
  const auto days = sys_days(date) - sys_days(1899y / December / 30d);
  return static_cast<double>(days.count()) + seconds_of_day / 86'400.0;
}

}  // namespace lumapost::spreadsheet::internal
