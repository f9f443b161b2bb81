/*
 * Builds small ZIP packages for tests with libzip: write_zip adds named parts from memory,
 * write_zip_of_spaces adds the same parts plus one part produced on demand by a callback, and
 * xlsx_parts assembles workbook, relationship and sheet XML for either writer to store. Both
 * writers share add_parts. libzip reads part contents and the callback's state while zip_close
 * writes the archive, so those must stay alive until it returns.
 */
#include "support/workbook_files.h"

#include <zip.h>

#include <algorithm>
#include <cstring>

#include <gtest/gtest.h>

namespace lumapost::testing {
namespace {

// The streamed part is `prefix`, then `spaces` space characters, then `suffix`; only `at` changes,
// and it goes back to 0 on each open.
struct SpacesSource {
  std::string prefix, suffix;
  std::uint64_t spaces = 0;
  std::uint64_t at = 0;  // bytes handed out so far
};

// Read fills at most `length` bytes per call. Prefix and suffix bytes are copied one by one, but
// the spaces go out as one memset run. For example, with prefix "<a>", 10 spaces and length 8, it
// copies 3 prefix bytes, then a run of min(5, 10) = 5 spaces, and returns 8 with `at` at 8.
zip_int64_t spaces_callback(void* data, void* out, zip_uint64_t length, zip_source_cmd_t command) {
  auto* source = static_cast<SpacesSource*>(data);
  const std::uint64_t total = source->prefix.size() + source->spaces + source->suffix.size();
  switch (command) {
    case ZIP_SOURCE_OPEN: source->at = 0; return 0;
    case ZIP_SOURCE_READ: {
      auto* bytes = static_cast<char*>(out);
      std::uint64_t written = 0;
      while (written < length && source->at < total) {
        const std::uint64_t at = source->at;
        if (at < source->prefix.size()) {
          bytes[written] = source->prefix[at];
        } else if (at < source->prefix.size() + source->spaces) {
          // The run is capped both by the room left in `out` and by the spaces left, so the next
          // loop pass reaches the suffix branch exactly at its first byte.
          const std::uint64_t run = std::min<std::uint64_t>(length - written, source->prefix.size() + source->spaces - at);
          std::memset(bytes + written, ' ', run);
          written += run;
          source->at += run;
          continue;
        } else {
          bytes[written] = source->suffix[at - source->prefix.size() - source->spaces];
        }
        ++written;
        ++source->at;
      }
      // Once `at` reaches `total` this returns 0, which libzip takes as the end of the data.
      return static_cast<zip_int64_t>(written);
    }
    case ZIP_SOURCE_CLOSE: return 0;
    // Reports the whole uncompressed size before any read, computed from the three lengths rather
    // than from bytes produced.
    case ZIP_SOURCE_STAT: {
      auto* stat = static_cast<zip_stat_t*>(out);
      zip_stat_init(stat);
      stat->size = total;
      stat->valid |= ZIP_STAT_SIZE;
      return sizeof(zip_stat_t);
    }
    case ZIP_SOURCE_ERROR: return 2 * sizeof(int);
    case ZIP_SOURCE_FREE: return 0;
    // Lists the commands handled above; any other command reaches the default and gets -1.
    case ZIP_SOURCE_SUPPORTS:
      return zip_source_make_command_bitmap(ZIP_SOURCE_OPEN, ZIP_SOURCE_READ, ZIP_SOURCE_CLOSE, ZIP_SOURCE_STAT,
                                            ZIP_SOURCE_ERROR, ZIP_SOURCE_FREE, -1);
    default: return -1;
  }
}

void add_parts(zip_t* archive, const PackageParts& parts) {
  for (const auto& [name, content] : parts) {
    // With a last argument of 0 the buffer is neither copied nor freed, so each `content` string
    // must outlive zip_close. ZIP_FL_OVERWRITE lets a repeated name replace the earlier part.
    zip_source_t* source = zip_source_buffer(archive, content.data(), content.size(), 0);
    ASSERT_NE(source, nullptr);
    ASSERT_GE(zip_file_add(archive, name.c_str(), source, ZIP_FL_OVERWRITE), 0) << name;
  }
}

}  // namespace

void write_zip(const std::filesystem::path& path, const PackageParts& parts) {
  int error = 0;
  // ZIP_TRUNCATE discards any archive already at `path`.
  zip_t* archive = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
  ASSERT_NE(archive, nullptr);
  add_parts(archive, parts);
  ASSERT_EQ(zip_close(archive), 0);
}

void write_zip_of_spaces(const std::filesystem::path& path, const PackageParts& parts, const std::string& name,
                         const std::string& prefix, std::uint64_t bytes, const std::string& suffix) {
  int error = 0;
  zip_t* archive = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
  ASSERT_NE(archive, nullptr);
  add_parts(archive, parts);
  SpacesSource spaces{prefix, suffix, bytes, 0};
  zip_source_t* source = zip_source_function(archive, spaces_callback, &spaces);
  ASSERT_NE(source, nullptr);
  const zip_int64_t index = zip_file_add(archive, name.c_str(), source, ZIP_FL_OVERWRITE);
  ASSERT_GE(index, 0);
  // Deflate at level 9 keeps a very long run of spaces small in the archive, while it still
  // inflates to the full size.
  ASSERT_EQ(zip_set_file_compression(archive, static_cast<zip_uint64_t>(index), ZIP_CM_DEFLATE, 9), 0);
  ASSERT_EQ(zip_close(archive), 0);  // reads `spaces` while writing, so it must outlive this call
}

// Sheets are numbered from 1, so two entries in `sheet_data` give Sheet1/Sheet2, rId1/rId2 and
// worksheets/sheet1.xml and sheet2.xml. Shared strings get the id rIdS, whose absolute target is
// resolved from the package root.
PackageParts xlsx_parts(const std::vector<std::string>& sheet_data, const std::string& shared_strings,
                        bool first_hidden) {
  constexpr const char* kMain = "http://schemas.openxmlformats.org/spreadsheetml/2006/main";
  constexpr const char* kRel = "http://schemas.openxmlformats.org/officeDocument/2006/relationships";
  std::string sheets;
  std::string relationships;
  PackageParts parts;
  for (std::size_t i = 0; i < sheet_data.size(); ++i) {
    const std::string n = std::to_string(i + 1);
    sheets += "<sheet name=\"Sheet" + n + "\" sheetId=\"" + n + "\" r:id=\"rId" + n + "\"" +
              (i == 0 && first_hidden ? " state=\"hidden\"" : "") + "/>";
    relationships += "<Relationship Id=\"rId" + n + "\" Type=\"" + kRel + "/worksheet\" Target=\"worksheets/sheet" +
                     n + ".xml\"/>";
    parts.emplace_back("xl/worksheets/sheet" + n + ".xml", std::string("<worksheet xmlns=\"") + kMain +
                                                               "\"><sheetData>" + sheet_data[i] +
                                                               "</sheetData></worksheet>");
  }
  if (!shared_strings.empty()) {
    relationships += std::string("<Relationship Id=\"rIdS\" Type=\"") + kRel +
                     "/sharedStrings\" Target=\"/xl/sharedStrings.xml\"/>";
    parts.emplace_back("xl/sharedStrings.xml", std::string("<sst xmlns=\"") + kMain + "\">" + shared_strings + "</sst>");
  }
  // The package's root relationship points readers to xl/workbook.xml, and the workbook's own
  // relationships then lead to each sheet.
  parts.emplace_back("_rels/.rels", std::string("<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/"
                                                "relationships\"><Relationship Id=\"rId1\" Type=\"") +
                                        kRel + "/officeDocument\" Target=\"xl/workbook.xml\"/></Relationships>");
  parts.emplace_back("xl/workbook.xml", std::string("<workbook xmlns=\"") + kMain + "\" xmlns:r=\"" + kRel +
                                            "\"><sheets>" + sheets + "</sheets></workbook>");
  parts.emplace_back("xl/_rels/workbook.xml.rels",
                     "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">" +
                         relationships + "</Relationships>");
  return parts;
}

}  // namespace lumapost::testing
