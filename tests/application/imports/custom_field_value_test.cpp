/*
 * Checks custom_field_value_json, which turns one imported text cell into the JSON stored for a
 * custom field of a given type, using the field's options list, or returns a validation error that
 * names the field key. One table drives most cases across every type: text is kept as a JSON
 * string with its spaces and quotes, numbers come back in decimal form, and selects must match an
 * option exactly. A separate test shows that an options list that is not valid JSON is reported as
 * an internal error, not a validation error.
 */
#include "application/imports/custom_field_value.h"

#include <gtest/gtest.h>

#include <string>

#include "support/expected_matchers.h"

namespace lumapost::imports {
namespace {

using lumapost::testing::IsError;
using lumapost::testing::IsOkAndHolds;

// One input and its expected outcome: field type, the options list as JSON text, the cell text,
// and either the stored JSON or the exact error message.
struct ValueCase {
  const char* type;
  const char* options;
  const char* text;
  const char* stored;  // nullptr: the text does not fit
  const char* message;
};

// The rows pin down each type's edges. A date must be a real calendar day with nothing after it,
// so 2023-02-29 fails. A number may carry a sign but no spaces, inf or nan, and 12 is stored as
// 12.0. A boolean word ignores case but not trailing spaces. Multi-select pieces split on ';' or
// '|', are trimmed, and empty pieces are dropped. An unknown type such as rating is rejected.
TEST(ImportCustomFieldValue, StoresEachTypeOrNamesWhyTheTextDoesNotFit) {
  const ValueCase cases[] = {
      {"text", "[]", " any \"text\" ", R"(" any \"text\" ")", nullptr},
      {"date", "[]", "2024-02-29", R"("2024-02-29")", nullptr},
      {"date", "[]", "2023-02-29", nullptr, "custom field k requires YYYY-MM-DD"},
      {"date", "[]", "2024-02-29x", nullptr, "custom field k requires YYYY-MM-DD"},
      {"number", "[]", "12", "12.0", nullptr},
      {"number", "[]", "-1.5", "-1.5", nullptr},
      {"number", "[]", "+3", "3.0", nullptr},
      {"number", "[]", "many", nullptr, "custom field k requires a number"},
      {"number", "[]", " 12", nullptr, "custom field k requires a number"},
      {"number", "[]", "inf", nullptr, "custom field k requires a number"},
      {"number", "[]", "nan", nullptr, "custom field k requires a number"},
      {"number", "[]", "+-1", nullptr, "custom field k requires a number"},
      {"boolean", "[]", "YeS", "true", nullptr},
      {"boolean", "[]", "0", "false", nullptr},
      {"boolean", "[]", "False", "false", nullptr},
      {"boolean", "[]", "y", nullptr, "custom field k requires yes or no"},
      {"boolean", "[]", "yes ", nullptr, "custom field k requires yes or no"},
      {"single_select", R"(["Gold","Silver"])", "Gold", R"("Gold")", nullptr},
      {"single_select", R"(["Gold"])", "gold", nullptr, "custom field k has an unknown option"},
      {"multi_select", R"(["A","B"])", " A ;  ;B|", R"(["A","B"])", nullptr},
      {"multi_select", R"(["a","b"])", " A ;  ;B|", nullptr, "custom field k has an unknown option"},
      {"multi_select", "[]", " ; |", "[]", nullptr},
      {"multi_select", "[]", "A", nullptr, "custom field k has an unknown option"},
      {"rating", "[]", "5", nullptr, "unsupported custom field type"},
  };
  for (const ValueCase& c : cases) {
    // Names the failing row by type and text, since many rows share one type.
    SCOPED_TRACE(std::string(c.type) + " '" + c.text + "'");
    const auto value = custom_field_value_json("k", c.type, c.options, c.text);
    // A null stored value means the row expects the error message instead.
    if (c.stored != nullptr) {
      EXPECT_THAT(value, IsOkAndHolds(std::string(c.stored)));
    } else {
      EXPECT_THAT(value, IsError(ErrorKind::kValidation, c.message));
    }
  }
}

// The options text "[oops" cannot be parsed, which must not be blamed on the imported cell.
TEST(ImportCustomFieldValue, AnUnreadableOptionsListIsInternal) {
  EXPECT_EQ(custom_field_value_json("k", "single_select", "[oops", "A").error().kind(), ErrorKind::kInternal);
}

}  // namespace
}  // namespace lumapost::imports
