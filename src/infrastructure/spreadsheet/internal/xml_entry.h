// A ZIP package (libzip) and one of its entries parsed as XML (expat) as a stream: the entry is
// inflated in chunks under the size and ratio caps of SheetLimits, and the parser refuses a
// document type declaration, so no entity is ever expanded.
#pragma once

#include <zip.h>

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "infrastructure/spreadsheet/sheet_reader.h"

struct XML_ParserStruct;

namespace lumapost::spreadsheet::internal {

class ZipPackage {
 public:
  // kNotAWorkbook unless `path` is a readable ZIP archive.
  [[nodiscard]] static SheetResult<ZipPackage> open(const std::filesystem::path& path);
  [[nodiscard]] bool has(const std::string& name) const;
  zip_t* handle() const { return archive_.get(); }

 private:
  struct Close {
    void operator()(zip_t* archive) const { zip_discard(archive); }
  };
  std::unique_ptr<zip_t, Close> archive_;
};

// What the parser reports. Names are local names (the namespace dropped).
class XmlHandler {
 public:
  virtual ~XmlHandler() = default;
  virtual void start(std::string_view name, const char** attributes) = 0;
  virtual void end(std::string_view name) = 0;
  virtual void text(std::string_view) {}
  // A handler that finds the content wrong sets this; parsing stops and the stream fails with it.
  std::optional<SheetFailure> failure;
};

// The value of the attribute whose local name is `name`, or nullptr.
[[nodiscard]] const char* attribute(const char** attributes, std::string_view name);
[[nodiscard]] std::string_view local_name(const char* name);

class XmlEntryStream {
 public:
  // Opens entry `name` of `package`. Any fault of the entry (missing, damaged, over a cap, not
  // well-formed XML, a document type) fails with `failure`.
  [[nodiscard]] static SheetResult<std::unique_ptr<XmlEntryStream>> open(const ZipPackage& package,
                                                                         const std::string& name,
                                                                         XmlHandler& handler, const SheetLimits& limits,
                                                                         SheetFailure failure);
  XmlEntryStream(const XmlEntryStream&) = delete;
  XmlEntryStream& operator=(const XmlEntryStream&) = delete;
  ~XmlEntryStream();

  // Parses the next chunk: true while more remains, false once the whole entry was parsed.
  [[nodiscard]] SheetResult<bool> feed();
  // Parses to the end.
  [[nodiscard]] SheetResult<void> run();

 private:
  XmlEntryStream(XmlHandler& handler, const SheetLimits& limits, SheetFailure failure)
      : handler_(handler), limits_(limits), failure_(failure) {}

  XmlHandler& handler_;
  const SheetLimits& limits_;
  SheetFailure failure_;
  zip_file_t* file_ = nullptr;
  XML_ParserStruct* parser_ = nullptr;
  std::uint64_t compressed_ = 0;
  std::uint64_t inflated_ = 0;
  bool done_ = false;
  std::array<char, 64 * 1024> chunk_{};
};

// Parses the whole entry `name` with `handler`.
[[nodiscard]] SheetResult<void> parse_entry(const ZipPackage& package, const std::string& name, XmlHandler& handler,
                                            const SheetLimits& limits, SheetFailure failure);

}  // namespace lumapost::spreadsheet::internal
