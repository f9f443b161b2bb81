/*
 * Finds the parts of an Office Open XML package needed to read its first sheet and loads its
 * shared-string table. read_xlsx_layout follows a chain of relationships. The root _rels/.rels
 * names the workbook, with xl/workbook.xml as the fallback. The workbook lists its sheets, and the
 * workbook's own .rels maps the first sheet's id and the shared-strings type to targets, resolved
 * against the workbook's folder. Each entry named along the way must exist in the package.
 * SharedStringsHandler gathers each <si> in document order through RunText, so a cell's index
 * picks its string.
 */
#include "infrastructure/spreadsheet/internal/xlsx_parts.h"

#include <map>

#include "infrastructure/spreadsheet/internal/cell_text.h"

namespace lumapost::spreadsheet::internal {
namespace {

// These are matched as suffixes of a relationship's Type, so any prefix before them is accepted.
constexpr std::string_view kOfficeDocument = "/officeDocument";
constexpr std::string_view kSharedStringsType = "/sharedStrings";

struct Relationship {
  std::string type;
  std::string target;
};

class RelationshipsHandler final : public XmlHandler {
 public:
  void start(std::string_view name, const char** attributes) override {
    if (name != "Relationship") return;
    const char* id = attribute(attributes, "Id");
    const char* type = attribute(attributes, "Type");
    const char* target = attribute(attributes, "Target");
    // A Relationship that lacks any of the three attributes is dropped. If an Id repeats, emplace
    // keeps the first one.
    if (id != nullptr && type != nullptr && target != nullptr) by_id.emplace(id, Relationship{type, target});
  }
  void end(std::string_view) override {}

  // by_id is a std::map, so this returns the first match in Id order, not in document order.
  [[nodiscard]] const Relationship* of_type(std::string_view suffix) const {
    for (const auto& [id, relationship] : by_id) {
      if (relationship.type.ends_with(suffix)) return &relationship;
    }
    return nullptr;
  }
  std::map<std::string, Relationship> by_id;
};

class WorkbookHandler final : public XmlHandler {
 public:
  void start(std::string_view name, const char** attributes) override {
    if (name != "sheet") return;
    ++sheets;
    const char* id = attribute(attributes, "id");
    // Only the first <sheet> can supply the id. If it has none, first_id stays empty even when
    // later sheets carry one.
    if (sheets == 1 && id != nullptr) first_id = id;
  }
  void end(std::string_view) override {}
  int sheets = 0;
  std::optional<std::string> first_id;
};

std::string folder_of(const std::string& entry) {
  // "xl/workbook.xml" gives "xl/", and a name with no slash gives "".
  const auto slash = entry.rfind('/');
  return slash == std::string::npos ? std::string() : entry.substr(0, slash + 1);
}

// A relationship target as an entry name: absolute targets start at the package root, others at
// the folder of the part that holds the relationship; ".." steps up.
std::string resolve(const std::string& folder, const std::string& target) {
  // From folder "xl/": "worksheets/sheet1.xml" becomes "xl/worksheets/sheet1.xml", "../a/b.xml"
  // becomes "a/b.xml", and "/xl/x.xml" becomes "xl/x.xml". Empty and "." parts are skipped, so
  // "xl//./a" becomes "xl/a".
  std::string joined = target.starts_with('/') ? target.substr(1) : folder + target;
  std::vector<std::string> parts;
  std::size_t at = 0;
  // The loop runs while at <= size, so the part after the last slash is taken too. A ".." at the
  // root has nothing to pop and is dropped.
  while (at <= joined.size()) {
    const auto slash = std::min(joined.find('/', at), joined.size());
    const std::string part = joined.substr(at, slash - at);
    if (part == "..") {
      if (!parts.empty()) parts.pop_back();
    } else if (!part.empty() && part != ".") {
      parts.push_back(part);
    }
    at = slash + 1;
  }
  std::string name;
  for (const std::string& part : parts) name += (name.empty() ? "" : "/") + part;
  return name;
}

std::string relationships_of(const std::string& entry) {
  const std::string folder = folder_of(entry);
  // "xl/workbook.xml" gives "xl/_rels/workbook.xml.rels".
  return folder + "_rels/" + entry.substr(folder.size()) + ".rels";
}

SheetResult<std::string> workbook_entry(const ZipPackage& package, const SheetLimits& limits) {
  RelationshipsHandler root;
  // The root relationships are optional. Without them, of_type finds nothing and the default
  // workbook entry is used.
  if (package.has("_rels/.rels")) {
    auto parsed = parse_entry(package, "_rels/.rels", root, limits, SheetFailure::kNotAWorkbook);
    if (!parsed) return std::unexpected(parsed.error());
  }
  const Relationship* document = root.of_type(kOfficeDocument);
  std::string entry = document != nullptr ? resolve("", document->target) : "xl/workbook.xml";
  if (!package.has(entry)) return std::unexpected(SheetFailure::kNotAWorkbook);
  return entry;
}

}  // namespace

SheetResult<XlsxLayout> read_xlsx_layout(const ZipPackage& package, const SheetLimits& limits) {
  auto workbook = workbook_entry(package, limits);
  if (!workbook) return std::unexpected(workbook.error());
  WorkbookHandler sheets;
  auto parsed = parse_entry(package, *workbook, sheets, limits, SheetFailure::kNotAWorkbook);
  if (!parsed) return std::unexpected(parsed.error());
  RelationshipsHandler relationships;
  const std::string rels = relationships_of(*workbook);
  // Unlike the root relationships, the workbook's are required, since only they map the sheet id
  // to an entry.
  if (!package.has(rels)) return std::unexpected(SheetFailure::kNotAWorkbook);
  parsed = parse_entry(package, rels, relationships, limits, SheetFailure::kNotAWorkbook);
  if (!parsed) return std::unexpected(parsed.error());
  // The sheet count is checked only after both parses, so a damaged part reports kNotAWorkbook
  // even when the workbook lists no sheets.
  if (sheets.sheets == 0) return std::unexpected(SheetFailure::kNoSheets);
  if (!sheets.first_id || !relationships.by_id.contains(*sheets.first_id)) {
    return std::unexpected(SheetFailure::kNotAWorkbook);
  }
  XlsxLayout layout;
  layout.first_sheet = resolve(folder_of(*workbook), relationships.by_id.at(*sheets.first_id).target);
  if (!package.has(layout.first_sheet)) return std::unexpected(SheetFailure::kNotAWorkbook);
  // A workbook without shared strings is valid. shared_strings then stays empty, and cells of type
  // "s" cannot be decoded.
  if (const Relationship* strings = relationships.of_type(kSharedStringsType)) {
    layout.shared_strings = resolve(folder_of(*workbook), strings->target);
    if (!package.has(*layout.shared_strings)) return std::unexpected(SheetFailure::kNotAWorkbook);
  }
  return layout;
}

void RunText::start(std::string_view name) {
  // The depth counts nested phonetic runs. A <t> starting at depth 0 is collected, and one inside
  // <rPh> is ignored.
  if (name == "rPh") ++phonetic_depth_;
  if (name == "t") in_text_ = phonetic_depth_ == 0;
}

void RunText::end(std::string_view name) {
  if (name == "rPh") --phonetic_depth_;
  if (name == "t") in_text_ = false;
}

void RunText::text(std::string_view more, std::size_t cap) {
  if (in_text_) append_capped(value, more, cap);
}

namespace {

class SharedStringsHandler final : public XmlHandler {
 public:
  explicit SharedStringsHandler(std::size_t cap) : cap_(cap) {}
  void start(std::string_view name, const char**) override {
    // Each <si> starts from a fresh RunText, so text from the previous item does not carry over.
    if (name == "si") {
      in_item_ = true;
      run_ = RunText();
    } else if (in_item_) {
      run_.start(name);
    }
  }
  void end(std::string_view name) override {
    if (name == "si") {
      // Every item is pushed, even an empty one, so a cell's index stays equal to its item's
      // position.
      strings.push(run_.value);
      in_item_ = false;
    } else if (in_item_) {
      run_.end(name);
    }
  }
  void text(std::string_view more) override {
    if (in_item_) run_.text(more, cap_);
  }
  SharedStrings strings;

 private:
  std::size_t cap_;
  bool in_item_ = false;
  RunText run_;
};

}  // namespace

SheetResult<SharedStrings> read_shared_strings(const ZipPackage& package, const std::string& entry,
                                               const SheetLimits& limits) {
  SharedStringsHandler handler(limits.max_kept_cell_bytes);
  auto parsed = parse_entry(package, entry, handler, limits, SheetFailure::kSheetUnreadable);
  if (!parsed) return std::unexpected(parsed.error());
  return std::move(handler.strings);
}

}  // namespace lumapost::spreadsheet::internal
