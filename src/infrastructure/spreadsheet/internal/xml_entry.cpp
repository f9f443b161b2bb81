/*
 * Streams one entry of a ZIP package through libzip into a namespace-aware expat parser, whose
 * callbacks pass local names on to an XmlHandler. ZipPackage::open owns the archive.
 * XmlEntryStream::open checks the entry's declared sizes, opens it and wires the callbacks to the
 * handler. feed() then inflates one 64 KiB chunk, checks the running size and ratio caps and
 * parses it, and run() repeats feed() to the end. Once the handler's failure is set, the callbacks
 * stop forwarding, and the stream fails when that chunk's XML_Parse returns.
 */
#include "infrastructure/spreadsheet/internal/xml_entry.h"

#include <expat.h>

#include <algorithm>
#include <cstring>

namespace lumapost::spreadsheet::internal {
namespace {

// Expat joins a namespace URI and a local name with this byte.
constexpr char kNamespaceSeparator = '\x01';

// Expat keeps firing callbacks for the rest of the buffer after a handler fails, so each callback
// checks failure first and the handler sees nothing more.
void on_start(void* data, const XML_Char* name, const XML_Char** attributes) {
  auto* handler = static_cast<XmlHandler*>(data);
  if (!handler->failure) handler->start(local_name(name), attributes);
}

void on_end(void* data, const XML_Char* name) {
  auto* handler = static_cast<XmlHandler*>(data);
  if (!handler->failure) handler->end(local_name(name));
}

void on_text(void* data, const XML_Char* text, int length) {
  auto* handler = static_cast<XmlHandler*>(data);
  // Expat may split one run of text over several calls, so a handler that needs the whole text
  // must join the pieces.
  if (!handler->failure) handler->text(std::string_view(text, static_cast<std::size_t>(length)));
}

// Package parts never carry a document type; one is how entity bombs get in.
void on_doctype(void* data, const XML_Char*, const XML_Char*, const XML_Char*, int) {
  // Setting failure silences the other callbacks; feed() turns this kSheetUnreadable into the
  // entry's own failure.
  static_cast<XmlHandler*>(data)->failure = SheetFailure::kSheetUnreadable;
}

}  // namespace

std::string_view local_name(const char* name) {
  // With the namespace parser a name arrives as URI, separator, local name; the last separator is
  // used, so "uri\x01row" gives "row", and a name without a namespace is returned whole.
  const char* separator = std::strrchr(name, kNamespaceSeparator);
  return separator == nullptr ? std::string_view(name) : std::string_view(separator + 1);
}

const char* attribute(const char** attributes, std::string_view name) {
  // Expat passes attributes as a null-terminated list of name/value pairs, hence the step of two;
  // the first pair whose local name matches wins, whatever its namespace.
  for (const char** at = attributes; *at != nullptr; at += 2) {
    if (local_name(at[0]) == name) return at[1];
  }
  return nullptr;
}

SheetResult<ZipPackage> ZipPackage::open(const std::filesystem::path& path) {
  int error = 0;
  // Every reason libzip gives for not opening is reported the same way, as kNotAWorkbook.
  zip_t* archive = zip_open(path.c_str(), ZIP_RDONLY, &error);
  if (archive == nullptr) return std::unexpected(SheetFailure::kNotAWorkbook);
  ZipPackage package;
  package.archive_.reset(archive);
  return package;
}

bool ZipPackage::has(const std::string& name) const { return zip_name_locate(handle(), name.c_str(), 0) >= 0; }

SheetResult<std::unique_ptr<XmlEntryStream>> XmlEntryStream::open(const ZipPackage& package, const std::string& name,
                                                                   XmlHandler& handler, const SheetLimits& limits,
                                                                   SheetFailure failure) {
  // The stream is allocated before anything is opened, so its destructor releases the file and
  // parser on every early return below.
  std::unique_ptr<XmlEntryStream> stream(new XmlEntryStream(handler, limits, failure));
  zip_stat_t stat;
  zip_stat_init(&stat);
  // The compressed size is the ratio's denominator for both this check and feed(), so an entry
  // without one is refused.
  if (zip_stat(package.handle(), name.c_str(), 0, &stat) != 0 || (stat.valid & ZIP_STAT_COMP_SIZE) == 0) {
    return std::unexpected(failure);
  }
  // With the default limits, an entry declaring 300 MiB from 1 MiB compressed (ratio 300) is
  // refused, while one declaring under 1 MiB skips the check; max(…, 1) keeps a zero compressed
  // size from dividing by zero.
  stream->compressed_ = stat.comp_size;
  // An entry that declares a bomb's ratio is refused before inflating; one that lies about its
  // size is still stopped by the running checks in feed().
  if ((stat.valid & ZIP_STAT_SIZE) != 0 && stat.size > limits.ratio_floor_bytes &&
      (stat.size > limits.max_entry_bytes || stat.size / std::max<std::uint64_t>(stat.comp_size, 1) > limits.max_ratio)) {
    return std::unexpected(failure);
  }
  stream->file_ = zip_fopen(package.handle(), name.c_str(), 0);
  if (stream->file_ == nullptr) return std::unexpected(failure);
  stream->parser_ = XML_ParserCreateNS(nullptr, kNamespaceSeparator);
  if (stream->parser_ == nullptr) return std::unexpected(failure);
  // The callbacks receive the handler, not the stream.
  XML_SetUserData(stream->parser_, &handler);
  XML_SetElementHandler(stream->parser_, on_start, on_end);
  XML_SetCharacterDataHandler(stream->parser_, on_text);
  XML_SetStartDoctypeDeclHandler(stream->parser_, on_doctype);
  return stream;
}

XmlEntryStream::~XmlEntryStream() {
  // Either pointer is still null when open() failed before creating it.
  if (parser_ != nullptr) XML_ParserFree(parser_);
  if (file_ != nullptr) zip_fclose(file_);
}

SheetResult<bool> XmlEntryStream::feed() {
  if (done_) return false;
  const zip_int64_t read = zip_fread(file_, chunk_.data(), chunk_.size());
  if (read < 0) return std::unexpected(failure_);
  // These checks count the bytes actually inflated: with 10 KiB compressed, 2 MiB inflated gives
  // 2097152 / 10240 = 204, over 200, and fails even if the header declared a small size.
  inflated_ += static_cast<std::uint64_t>(read);
  if (inflated_ > limits_.max_entry_bytes) return std::unexpected(failure_);
  if (inflated_ > limits_.ratio_floor_bytes && inflated_ / std::max<std::uint64_t>(compressed_, 1) > limits_.max_ratio) {
    return std::unexpected(failure_);
  }
  // The final call passes isFinal with no bytes, so expat reports a document cut off before its
  // end.
  done_ = read == 0;
  const XML_Status status = XML_Parse(parser_, chunk_.data(), static_cast<int>(read), done_ ? XML_TRUE : XML_FALSE);
  // The handler's failure is checked before the status because XML_Parse can still return OK after
  // the handler has failed; a specific failure such as kTooWide is kept.
  if (handler_.failure) {
    // A kSheetUnreadable from the handler means this entry is damaged: report the entry's failure.
    return std::unexpected(*handler_.failure == SheetFailure::kSheetUnreadable ? failure_ : *handler_.failure);
  }
  if (status != XML_STATUS_OK) return std::unexpected(failure_);
  // Once done_ is set, later calls return false without reading.
  return !done_;
}

SheetResult<void> XmlEntryStream::run() {
  for (;;) {
    auto more = feed();
    if (!more) return std::unexpected(more.error());
    if (!*more) return {};
  }
}

SheetResult<void> parse_entry(const ZipPackage& package, const std::string& name, XmlHandler& handler,
                              const SheetLimits& limits, SheetFailure failure) {
  auto stream = XmlEntryStream::open(package, name, handler, limits, failure);
  if (!stream) return std::unexpected(stream.error());
  return (*stream)->run();
}

}  // namespace lumapost::spreadsheet::internal
