#include "application/contacts/contact_query.h"

#include <algorithm>
#include <array>
#include <utility>

#include "application/contacts/contact_validation.h"
#include "application/contacts/search_terms.h"
#include "infrastructure/text/text_rules.h"

namespace lumapost::contacts {
namespace {

// ContactRecord member names that filterField may name, with their columns.
constexpr std::array<std::pair<std::string_view, std::string_view>, 18> kFilterColumns = {{
    {"firstName", "c.first_name"},
    {"lastName", "c.last_name"},
    {"displayName", "c.display_name"},
    {"company", "c.company"},
    {"jobTitle", "c.job_title"},
    {"email", "c.email"},
    {"address", "c.address"},
    {"postalCode", "c.postal_code"},
    {"countryName", "c.country_name"},
    {"countryCode", "c.country_iso_code"},
    {"sourceId", "c.source_id"},
    {"preferredLanguage", "c.preferred_language"},
    {"languageCode", "c.language_code"},
    {"birthday", "c.birthday"},
    {"customerType", "c.customer_type"},
    {"currencyCode", "c.currency_code"},
    {"taxNumber", "c.tax_number"},
    {"consentState", "c.consent_state"},
}};

constexpr std::string_view kCustomPrefix = "custom.";

// A custom value equals the filter text when it is that string, the number or boolean written
// that way, or an array (multi-select) holding that string.
constexpr const char* kCustomFilter =
    " AND EXISTS (SELECT 1 FROM contact_custom_field_values v JOIN contact_custom_field_definitions d "
    "ON d.id = v.field_definition_id WHERE v.contact_id = c.id AND d.workspace_id = 'local' AND d.field_key = ?5 "
    "AND ((json_type(v.value_json) = 'text' AND json_extract(v.value_json, '$') = ?4) "
    "OR (json_type(v.value_json) IN ('integer', 'real', 'true', 'false') AND v.value_json = ?4) "
    "OR (json_type(v.value_json) = 'array' AND EXISTS (SELECT 1 FROM json_each(v.value_json) e WHERE e.value = ?4))))";

// search_index holds exactly the live contacts, each entry found through contact_search_entries.
// The matching entries' contacts, as a set: from the matches it drives the query; from the
// contacts it is gathered once and probed ("+" keeps it from driving). In order: whether each
// contact's own entry matches, so a page of a broad match reads few entries.
constexpr const char* kFtsSet =
    "c.id IN (SELECT m.contact_id FROM contact_search_entries m WHERE m.entry_rowid IN "
    "(SELECT rowid FROM search_index WHERE search_index MATCH ?6))";
constexpr const char* kFtsProbe =
    "(SELECT m.entry_rowid FROM contact_search_entries m WHERE m.contact_id = c.id) IN "
    "(SELECT rowid FROM search_index WHERE search_index MATCH ?6)";
// A phone row matches when its raw or normalised text contains the search text, or its normalised
// text contains the search's digits. With three digits or more the trigram index narrows the rows
// first (it finds every row the patterns find); the patterns then decide.
constexpr const char* kPhoneRowMatch =
    "i.identifier_type = 'phone' AND (i.raw_value LIKE ?7 ESCAPE '\\' OR i.normalized_value LIKE ?7 ESCAPE '\\' "
    "OR i.normalized_value LIKE ?8 ESCAPE '\\')";
// The same test for a search of digits alone, bound to ?8: the three patterns are then one
// contains-test, and a digit cannot sit inside another character, so a byte search finds exactly
// what LIKE finds, at a fraction of its cost.
constexpr const char* kPhoneDigitsMatch =
    "i.identifier_type = 'phone' AND (instr(i.raw_value, ?8) > 0 OR instr(i.normalized_value, ?8) > 0)";
// How many of the first phone rows match (count, matches), as a cheap estimate of the share that does.
constexpr const char* kPhoneSampleHead = "SELECT count(*), coalesce(sum(";
constexpr const char* kPhoneSampleRows =
    "), 0) FROM (SELECT identifier_type, raw_value, normalized_value FROM contact_identifiers LIMIT ";
// Without the trigram index: as a set, every phone row is tested once; in order, each contact's
// own phone rows, so a page of a dense match stops after few contacts.
constexpr const char* kPhoneScan = "c.id IN (SELECT i.contact_id FROM contact_identifiers i WHERE ";
constexpr const char* kPhoneProbe = "EXISTS (SELECT 1 FROM contact_identifiers i WHERE i.contact_id = c.id AND ";
constexpr const char* kPhoneIndexed =
    "c.id IN (SELECT i.contact_id FROM contact_identifiers i WHERE i.id IN (SELECT p.identifier_id FROM "
    "contact_phone_entries p WHERE p.entry_rowid IN (SELECT rowid FROM contact_phone_search WHERE "
    "contact_phone_search MATCH ?12)) AND ";
// search_index holds live contacts only, so archived and trashed ones are found by their names
// directly: every term must occur in the names, e-mail or job title. One LIKE per term (there are
// at most kMaxSearchTerms), bound from ?13 on.
constexpr const char* kNameText =
    "(c.display_name || ' ' || c.first_name || ' ' || c.last_name || ' ' || coalesce(c.email, '') || ' ' || "
    "coalesce(c.job_title, ''))";
constexpr int kFirstNameParameter = 13;
constexpr int kDigitSetParameter = 25;

// A search of one or two digits tests the bit of its digits in the contact's digit sets (kept by
// the phone triggers): "0" to "9" are strings 0 to 9, "00" to "99" strings 10 to 109, each set split
// into a "lo" column for strings 0 to 54 and a "hi" one for 55 to 109. The "any" sets cover the
// phone texts as entered and normalised, the "normalized" ones the normalised texts alone.
constexpr int kDigitStringsPerColumn = 55;
constexpr const char* kDigitSetColumns[2][2] = {
    {"c.phone_digits_any_lo", "c.phone_digits_any_hi"},
    {"c.phone_digits_normalized_lo", "c.phone_digits_normalized_hi"},
};

// The trigram index needs three characters; fewer digits leave the phone rows to a scan.
constexpr std::size_t kTrigram = 3;

bool is_given(const std::optional<std::string>& text) { return text && !text->empty(); }

std::string digits_of(std::string_view text) {
  std::string digits;
  for (const char c : text) {
    if (c >= '0' && c <= '9') digits.push_back(c);
  }
  return digits;
}

Result<std::string> order_for(const std::optional<std::string>& sort) {
  const std::string value = is_given(sort) ? *sort : "name_asc";
  if (value == "name_asc") return "ORDER BY c.display_name COLLATE NOCASE, c.id";
  if (value == "name_desc") return "ORDER BY c.display_name COLLATE NOCASE DESC, c.id DESC";
  if (value == "updated_desc") return "ORDER BY c.updated_at DESC, c.id";
  if (value == "created_desc") return "ORDER BY c.created_at DESC, c.id";
  return fail(AppError::validation("unsupported sort"));
}

}  // namespace

Result<ContactFilter> ContactFilter::from_query(const ContactQuery& query) {
  ContactFilter f;
  const std::string lifecycle = is_given(query.lifecycle_state) ? *query.lifecycle_state : "all";
  LP_TRY(f.order_by_, order_for(query.sort));
  f.add_condition("c.workspace_id", " = 'local'");
  f.lifecycle_ = lifecycle;
  if (lifecycle == "active") {
    f.add_condition("c.archived_at", " IS NULL");
    f.add_condition("c.deleted_at", " IS NULL");
  } else if (lifecycle == "archived") {
    f.add_condition("c.archived_at", " IS NOT NULL");
    f.add_condition("c.deleted_at", " IS NULL");
  } else if (lifecycle == "trash") {
    f.add_condition("c.deleted_at", " IS NOT NULL");
  } else if (lifecycle != "all") {
    return fail(AppError::validation("unsupported lifecycle state"));
  }
  if (is_given(query.consent_state)) {
    const std::string& s = *query.consent_state;
    if (s != "unknown" && s != "opted_in" && s != "opted_out") return fail(AppError::validation("invalid consent state"));
    f.consent_ = s;
    f.add_condition("c.consent_state", " = ?1");
  }
  if (is_given(query.country_calling_code)) {
    f.calling_code_ = query.country_calling_code->starts_with('+') ? query.country_calling_code->substr(1)
                                                                    : *query.country_calling_code;
    f.add_condition("c.country_code", " = ?2");
  }
  if (is_given(query.source_id)) {
    LP_TRY_STATUS(check_identifier(*query.source_id));
    f.source_id_ = query.source_id;
    f.add_condition("c.source_id", " = ?3");
  }
  if (is_given(query.filter_field) != query.filter_value.has_value()) {
    return fail(AppError::validation("filter field and value go together"));
  }
  if (is_given(query.filter_field)) {
    f.filter_field_given_ = true;
    const std::string& field = *query.filter_field;
    f.filter_value_ = query.filter_value;
    if (field.starts_with(kCustomPrefix) && field.size() > kCustomPrefix.size()) {
      f.custom_key_ = field.substr(kCustomPrefix.size());
      f.conditions_ += kCustomFilter;
      f.pinned_conditions_ += kCustomFilter;
    } else {
      const auto* found = std::ranges::find_if(kFilterColumns, [&](const auto& entry) { return entry.first == field; });
      if (found == kFilterColumns.end()) return fail(AppError::validation("unsupported filter field"));
      f.add_condition(found->second, " = ?4");
    }
  }
  const bool other_conditions = f.consent_ || f.calling_code_ || f.source_id_ || f.filter_field_given_;
  LP_TRY_STATUS(f.set_search(query.search.value_or("")));
  f.matches_only_index_ = lifecycle == "active" && !other_conditions && f.fts_query_ && !f.phone_pattern_;
  return f;
}

Status ContactFilter::set_search(std::string_view search) {
  if (count_code_points(search) > kMaxSearchCharacters) return fail(AppError::validation("search is too long"));
  const std::string text = blank_control_characters(search);
  const auto terms = split_search_terms(text);
  if (terms.size() > kMaxSearchTerms) return fail(AppError::validation("search has too many terms"));
  if (terms.empty()) return {};
  if (lifecycle_ == "active" || lifecycle_ == "all") fts_query_ = fts_prefix_query(terms);
  // Phone rows hold only digits and phone punctuation, so only a search with digits can match.
  const std::string whole = trim_text(text);
  const std::string digits = digits_of(whole);
  if (!digits.empty()) {
    phone_pattern_ = like_contains_pattern(whole);
    digit_pattern_ = like_contains_pattern(digits);
    if (digits == whole) only_digits_ = digits;
    if (digits.size() >= kTrigram) {
      phone_index_query_ = fts_phrase(whole) + (digits == whole ? "" : " OR " + fts_phrase(digits));
    } else if (digits == whole || count_code_points(whole) >= kTrigram) {
      // The digits alone match a phone row holding them in either text; beside other characters
      // they are tested against the normalised text, and the whole text, long enough for the
      // trigram index, against both.
      const int string = digits.size() == 1 ? digits[0] - '0' : 10 + (digits[0] - '0') * 10 + (digits[1] - '0');
      digit_set_column_ = kDigitSetColumns[digits == whole ? 0 : 1][string / kDigitStringsPerColumn];
      digit_set_bit_ = std::int64_t{1} << (string % kDigitStringsPerColumn);
      if (digits != whole) phone_index_query_ = fts_phrase(whole);
    }
  }
  if (lifecycle_ != "active") {
    for (const auto& term : terms) name_patterns_.push_back(like_contains_pattern(term));
  }
  return {};
}

void ContactFilter::add_condition(std::string_view column, std::string_view test) {
  const bool first = conditions_.empty();
  conditions_ += first ? "WHERE " : " AND ";
  conditions_ += column;
  conditions_ += test;
  pinned_conditions_ += first ? "WHERE +" : " AND +";
  pinned_conditions_ += column;
  pinned_conditions_ += test;
}

std::string ContactFilter::search_alternatives(SearchPlan plan, IndexMatches index, bool with_digit_set) const {
  std::string any;
  const auto add = [&](std::string_view fragment) {
    if (!any.empty()) any += " OR ";
    any += fragment;
  };
  const std::string probe = plan == SearchPlan::kFromMatches ? "" : "+";
  // First: a bit of the contact's own row decides most contacts before any set is probed.
  if (digit_set_column_ && with_digit_set) add(digit_set_test());
  if (fts_query_ && index == IndexMatches::kSome) add(plan == SearchPlan::kInOrder ? kFtsProbe : probe + kFtsSet);
  if (phone_pattern_ && (!digit_set_column_ || phone_index_query_)) {
    const std::string phones = phone_index_query_              ? probe + kPhoneIndexed
                               : plan == SearchPlan::kInOrder ? std::string(kPhoneProbe)
                                                              : probe + kPhoneScan;
    add(phones + phone_row_match() + ")");
  }
  if (!name_patterns_.empty()) {
    std::string names = lifecycle_ == "all" ? "((c.archived_at IS NOT NULL OR c.deleted_at IS NOT NULL)" : "(";
    for (std::size_t i = 0; i < name_patterns_.size(); ++i) {
      if (i > 0 || lifecycle_ == "all") names += " AND ";
      names += std::string(kNameText) + " LIKE ?" + std::to_string(kFirstNameParameter + i) + " ESCAPE '\\'";
    }
    add(names + ")");
  }
  return any;
}

std::string ContactFilter::where(SearchPlan plan, IndexMatches index) const {
  const std::string any = search_alternatives(plan, index);
  // Every search part left out (no index match and no other part): nothing matches.
  if (any.empty() && index == IndexMatches::kNone) return conditions_ + " AND 0";
  if (any.empty()) return conditions_;
  // Pinned only when every alternative is a set of matches: a name pattern is tested contact by
  // contact, best from the view's own index.
  const bool pin = plan == SearchPlan::kFromMatches && name_patterns_.empty();
  return (pin ? pinned_conditions_ : conditions_) + " AND (" + any + ")";
}

std::string ContactFilter::digit_set_test() const {
  return digit_set_column_ ? std::string("(") + digit_set_column_ + " & ?25) <> 0" : "0";
}

std::optional<std::string> ContactFilter::where_beside_digit_set(IndexMatches index) const {
  const std::string sets = search_alternatives(SearchPlan::kFromMatches, index, false);
  if (sets.empty()) return std::nullopt;
  return pinned_conditions_ + " AND NOT " + digit_set_test() + " AND (" + sets + ")";
}

std::string ContactFilter::view_sample(std::int64_t limit) const {
  return "SELECT count(*) FROM (SELECT 1 FROM contacts c " + conditions_ + " LIMIT " + std::to_string(limit) + ")";
}

const char* ContactFilter::phone_row_match() const { return only_digits_ ? kPhoneDigitsMatch : kPhoneRowMatch; }

std::string ContactFilter::phone_sample(std::int64_t limit) const {
  return std::string(kPhoneSampleHead) + phone_row_match() + kPhoneSampleRows + std::to_string(limit) + ") i";
}

void ContactFilter::bind_conditions(db::Statement& statement) const {
  if (consent_) statement.bind(1, *consent_);
  if (calling_code_) statement.bind(2, *calling_code_);
  if (source_id_) statement.bind(3, *source_id_);
  if (filter_value_) statement.bind(4, *filter_value_);
  if (custom_key_) statement.bind(5, *custom_key_);
}

void ContactFilter::bind_phone_patterns(db::Statement& statement) const {
  if (only_digits_) {
    statement.bind(8, *only_digits_);
  } else if (phone_pattern_) {
    statement.bind(7, *phone_pattern_).bind(8, *digit_pattern_);
  }
}

void ContactFilter::bind(db::Statement& statement, IndexMatches index) const {
  bind_conditions(statement);
  if (fts_query_ && index == IndexMatches::kSome) statement.bind(6, *fts_query_);
  bind_phone_patterns(statement);
  for (std::size_t i = 0; i < name_patterns_.size(); ++i) {
    statement.bind(kFirstNameParameter + static_cast<int>(i), name_patterns_[i]);
  }
  if (phone_index_query_) statement.bind(12, *phone_index_query_);
  if (digit_set_column_) statement.bind(kDigitSetParameter, digit_set_bit_);
}

}  // namespace lumapost::contacts
