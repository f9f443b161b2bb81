/*
 * Turns one import cell into the JSON text stored for a custom field. custom_field_value_json
 * picks a check by the field's type, writes the accepted value through one JsonWriter and returns
 * that writer's text, or fails naming the field key. The helpers above it each judge one type.
 * Dates are checked against the calendar, numbers are read with from_chars, and select options
 * come from the field's stored list, which is parsed again on every call.
 */
#include "application/imports/custom_field_value.h"

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cmath>
#include <vector>

#include "infrastructure/json/json_reader.h"
#include "infrastructure/json/json_writer.h"
#include "infrastructure/text/text_rules.h"

namespace lumapost::imports {
namespace {

// "custom field {key} {rule}".
AppError unfit(std::string_view rule, std::string_view key) {
  return AppError::validation("custom field " + std::string(key) + " " + std::string(rule));
}

// The text must be exactly 10 bytes with dashes at offsets 4 and 7. Each part must also be all
// digits, because from_chars alone would accept a sign: "-1" in a day span parses as -1 and
// reaches the end.
bool is_calendar_date(std::string_view text) {
  if (text.size() != 10 || text[4] != '-' || text[7] != '-') return false;
  int parts[3] = {};
  const std::pair<std::size_t, std::size_t> spans[] = {{0, 4}, {5, 2}, {8, 2}};
  for (int i = 0; i < 3; ++i) {
    const auto [from, length] = spans[i];
    const char* begin = text.data() + from;
    const auto [end, ec] = std::from_chars(begin, begin + length, parts[i]);
    if (ec != std::errc() || end != begin + length || !std::all_of(begin, end, [](char c) { return c >= '0' && c <= '9'; })) {
      return false;
    }
  }
  // year_month_day::ok checks the day against the month's length and leap years. So 2024-02-29
  // passes, while 2023-02-29, 2024-13-01 and 2024-01-00 fail.
  const std::chrono::year_month_day date{std::chrono::year(parts[0]), std::chrono::month(static_cast<unsigned>(parts[1])),
                                         std::chrono::day(static_cast<unsigned>(parts[2]))};
  return date.ok();
}

// A decimal number as the usual text-to-double conversion reads it ("12", "-1.5", "+3", ".5",
// "1e3"); infinities and NaN are refused because JSON cannot hold them.
std::optional<double> read_number(std::string_view text) {
  // from_chars does not read a leading '+', so one is stripped here. A second sign after it, as in
  // "+-1" or "++1", is refused rather than read as a negative number.
  if (text.starts_with('+')) {
    text.remove_prefix(1);
    if (text.starts_with('-') || text.starts_with('+')) return std::nullopt;
  }
  double number = 0;
  // All of the text must be consumed, so "12abc" and " 12" are refused. An out-of-range value such
  // as "1e999" returns an error code, and isfinite refuses the "inf" and "nan" that from_chars
  // does read.
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), number);
  if (ec != std::errc() || end != text.data() + text.size() || !std::isfinite(number)) return std::nullopt;
  return number;
}

// Anything other than a JSON array of strings fails the call as Internal, whatever the row's text
// was.
Result<std::vector<std::string>> read_options(std::string_view options_json) {
  auto tree = json::read_stored_json(options_json);
  if (!tree) return fail(AppError::internal(tree.error()));
  std::vector<std::string> options;
  if (!tree->is_array()) return fail(AppError::internal("custom field options are not a list"));
  for (const json::Value& option : *tree) {
    if (!option.is_string()) return fail(AppError::internal("custom field options are not a list"));
    options.push_back(option.get<std::string>());
  }
  return options;
}

bool is_option(const std::vector<std::string>& options, std::string_view part) {
  return std::ranges::find(options, part) != options.end();
}

}  // namespace

Result<std::string> custom_field_value_json(std::string_view key, std::string_view type, std::string_view options_json,
                                            std::string_view text) {
  json::JsonWriter w;
  if (type == "text") {
    // Text is stored as given: not trimmed, not checked, and may be empty.
    w.value(text);
  } else if (type == "date") {
    if (!is_calendar_date(text)) return fail(unfit("requires YYYY-MM-DD", key));
    w.value(text);
  } else if (type == "number") {
    const std::optional<double> number = read_number(text);
    if (!number) return fail(unfit("requires a number", key));
    w.value(*number);
  } else if (type == "boolean") {
    // Only case is folded, so "YES" matches but " yes" with a space fails.
    const std::string lowered = ascii_lowercase(text);
    if (lowered == "1" || lowered == "yes" || lowered == "true") {
      w.value(true);
    } else if (lowered == "0" || lowered == "no" || lowered == "false") {
      w.value(false);
    } else {
      return fail(unfit("requires yes or no", key));
    }
  } else if (type == "single_select") {
    LP_TRY(const std::vector<std::string> options, read_options(options_json));
    // The match is exact and case-sensitive, and the text is not trimmed, unlike multi_select
    // parts.
    if (!is_option(options, text)) return fail(unfit("has an unknown option", key));
    w.value(text);
  } else if (type == "multi_select") {
    LP_TRY(const std::vector<std::string> options, read_options(options_json));
    w.begin_array();
    // Example: "A| B;;C" splits into "A", " B", "" and "C". After trimming and dropping the blank
    // this gives ["A","B","C"]. Repeats are kept, and text made only of separators gives [].
    std::string_view rest = text;
    for (;;) {
      const std::size_t cut = rest.find_first_of("|;");
      const std::string part = trim_text(rest.substr(0, cut));
      if (!part.empty()) {
        if (!is_option(options, part)) return fail(unfit("has an unknown option", key));
        w.value(part);
      }
      // The part after the last separator is written before the loop stops.
      if (cut == std::string_view::npos) break;
      rest.remove_prefix(cut + 1);
    }
    w.end_array();
  } else {
    // An unknown type fails without naming the key.
    return fail(AppError::validation("unsupported custom field type"));
  }
  return std::move(w).take();
}

}  // namespace lumapost::imports
