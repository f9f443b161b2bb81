// Small workbook files written at test time: a ZIP package from named parts (libzip), and the
// parts of a minimal XLSX workbook around hand-written sheet XML, for content that a workbook
// writer will not produce (error values, inline strings, damaged parts).
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

namespace lumapost::testing {

using PackageParts = std::vector<std::pair<std::string, std::string>>;

// Writes `parts` as a deflated ZIP archive at `path`; fails the test on error.
void write_zip(const std::filesystem::path& path, const PackageParts& parts);

// Writes a ZIP whose one part `name` inflates to `bytes` spaces inside `prefix` … `suffix`,
// streamed, so a huge part costs no memory here.
void write_zip_of_spaces(const std::filesystem::path& path, const PackageParts& parts, const std::string& name,
                         const std::string& prefix, std::uint64_t bytes, const std::string& suffix);

// The parts of a workbook of the given sheets (their <sheetData> content, in order), with the
// first sheet hidden when asked, and a shared-string part when `shared_strings` is not empty
// (the <si> elements).
PackageParts xlsx_parts(const std::vector<std::string>& sheet_data, const std::string& shared_strings = "",
                        bool first_hidden = false);

}  // namespace lumapost::testing
