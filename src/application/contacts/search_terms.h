// Turning user search text into safe search parameters. The text never becomes query syntax:
// it is split into terms, each term is quoted as one FTS5 prefix phrase, and LIKE patterns escape
// "%", "_" and "\" (used with ESCAPE '\'). All of these are bound as parameters.
//
// Thread-safety: pure functions.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace lumapost::contacts {

// `text` with every C0 control character (U+0000 to U+001F) replaced by a blank: in a search they
// separate terms, and never reach the index or a pattern.
std::string blank_control_characters(std::string_view text);

// The terms of `text`, split at blanks and C0 control characters; empty pieces dropped.
std::vector<std::string> split_search_terms(std::string_view text);

// An FTS5 MATCH expression: every term as "term"* (inner quotes doubled), joined by blanks,
// which FTS5 reads as AND.
std::string fts_prefix_query(const std::vector<std::string>& terms);

// `text` as one quoted FTS5 phrase (inner quotes doubled); on a trigram index it matches the rows
// that contain `text`, when `text` holds at least three characters.
std::string fts_phrase(std::string_view text);

// `text` with "\", "%" and "_" escaped by "\".
std::string escape_like(std::string_view text);

// "%" + escape_like(text) + "%".
std::string like_contains_pattern(std::string_view text);

}  // namespace lumapost::contacts
