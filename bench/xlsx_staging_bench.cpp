// Spreadsheet staging against delimited staging of the same 100,000 × 11 rows (target: the
// workbook stages within the import's 200 MB peak), and the three bomb workbooks (a cell at
// XFD1048576, 100,001 data rows, a part inflating past the cap), each of which must fail within
// 2 s under 200 MB. Each case reports its peak resident size, measured from a reset high-water mark.
#include <benchmark/benchmark.h>
#include <xlsxwriter.h>
#include <zip.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "application/imports/staging.h"
#include "bench/support/bench_support.h"
#include "domain/clock.h"
#include "infrastructure/database/database.h"

namespace {

namespace fs = std::filesystem;
// Both inputs hold a header row and 100,000 data rows of 11 columns; column 5 is numeric, the
// others are text from cell().
constexpr int kRows = 100'000;
constexpr int kColumns = 11;

// Made once per process; the process id in the name keeps concurrent runs apart, and main removes
// the folder after the last benchmark.
const fs::path& folder() {
  static const fs::path made = [] {
    fs::path dir = fs::temp_directory_path() / ("lumapost-xlsx-bench-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    return dir;
  }();
  return made;
}

std::string cell(int row, int column) {
  if (column == 1) return "+6012" + std::to_string(3000000 + row);
  if (column == 3) return "person" + std::to_string(row) + "@example.com";
  return "Value " + std::to_string(column) + "-" + std::to_string(row % 977);
}

fs::path workbook_rows() {
  const fs::path path = folder() / "rows.xlsx";
  // Constant-memory mode writes each row out as the next one begins, so rows must be written
  // strictly in order, as the loops below do.
  lxw_workbook_options options = {.constant_memory = LXW_TRUE, .tmpdir = nullptr, .use_zip64 = LXW_FALSE};
  lxw_workbook* book = workbook_new_opt(path.c_str(), &options);
  lxw_worksheet* sheet = workbook_add_worksheet(book, nullptr);
  for (int column = 0; column < kColumns; ++column) {
    worksheet_write_string(sheet, 0, column, ("Column " + std::to_string(column)).c_str(), nullptr);
  }
  for (int row = 1; row <= kRows; ++row) {
    for (int column = 0; column < kColumns; ++column) {
      // Column 5 is written as a number cell, so staging meets numeric cells as well as strings.
      if (column == 5) {
        worksheet_write_number(sheet, row, column, 1000.5 + row, nullptr);
      } else {
        worksheet_write_string(sheet, row, column, cell(row, column).c_str(), nullptr);
      }
    }
  }
  // A failed close aborts, since every later case would otherwise stage a broken file.
  if (workbook_close(book) != LXW_NO_ERROR) std::abort();
  return path;
}

fs::path csv_rows() {
  const fs::path path = folder() / "rows.csv";
  std::ofstream out(path, std::ios::binary);
  for (int column = 0; column < kColumns; ++column) out << (column ? "," : "") << "Column " << column;
  out << "\n";
  for (int row = 1; row <= kRows; ++row) {
    for (int column = 0; column < kColumns; ++column) {
      // Column 5 is cut to 8 characters: row 1 prints 1001.500000 and keeps 1001.500, row 100,000
      // keeps 101000.5.
      out << (column ? "," : "") << (column == 5 ? std::to_string(1000.5 + row).substr(0, 8) : cell(row, column));
    }
    out << "\n";
  }
  return path;
}

// A workbook whose one sheet holds `sheet_data`, written as a zip with libzip.
fs::path hand_workbook(const std::string& name, const std::string& sheet_data) {
  const fs::path path = folder() / name;
  const std::string main = "http://schemas.openxmlformats.org/spreadsheetml/2006/main";
  const std::string rel = "http://schemas.openxmlformats.org/officeDocument/2006/relationships";
  // Static because zip_source_buffer with a zero free flag only points at the text, which must
  // outlive zip_close, where the archive is actually written.
  static std::string parts[3];
  parts[0] = "<workbook xmlns=\"" + main + "\" xmlns:r=\"" + rel +
             "\"><sheets><sheet name=\"S\" sheetId=\"1\" r:id=\"rId1\"/></sheets></workbook>";
  parts[1] = "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\"><Relationship "
             "Id=\"rId1\" Type=\"" + rel + "/worksheet\" Target=\"worksheets/sheet1.xml\"/></Relationships>";
  parts[2] = "<worksheet xmlns=\"" + main + "\"><sheetData>" + sheet_data + "</sheetData></worksheet>";
  int error = 0;
  zip_t* archive = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
  // Only the workbook, its relationships and one sheet: no content-types part, styles or shared
  // strings.
  const char* names[3] = {"xl/workbook.xml", "xl/_rels/workbook.xml.rels", "xl/worksheets/sheet1.xml"};
  for (int i = 0; i < 3; ++i) {
    zip_file_add(archive, names[i], zip_source_buffer(archive, parts[i].data(), parts[i].size(), 0), 0);
  }
  if (zip_close(archive) != 0) std::abort();
  for (std::string& part : parts) std::string().swap(part);  // the bomb's text must not stay resident
  return path;
}

fs::path inflation_bomb() {
  std::string sheet = R"(<row r="1"><c r="A1"><v>1</v></c></row>)";
  // 600u << 20 is 629,145,600 spaces after the one row; they compress to a small zip entry but
  // inflate to that many bytes when read.
  sheet.append(600u << 20, ' ');
  return hand_workbook("bomb.xlsx", sheet);
}

// Each iteration opens a fresh in-memory database and resets the resident high-water mark while
// the clock is paused, so both the time and peak_MB cover the staging call alone; an outcome other
// than expect_success skips the case.
void stage(benchmark::State& state, const fs::path& path, bool expect_success) {
  for (auto _ : state) {
    state.PauseTiming();
    auto database = lumapost::open_database(":memory:", lumapost::SystemClock::instance());
    if (!database) std::abort();
    lumapost::bench::reset_peak_resident();
    state.ResumeTiming();
    auto staged = lumapost::imports::stage_import_file(**database, lumapost::SystemClock::instance(), path);
    if (staged.has_value() != expect_success) state.SkipWithError("unexpected staging outcome");
    state.counters["peak_MB"] = lumapost::bench::peak_resident_mib();
  }
}

// Each input is built in a function static before the timing loop of stage starts, so writing the
// file is never timed.
void BM_StageWorkbook(benchmark::State& state) { static const fs::path p = workbook_rows(); stage(state, p, true); }
void BM_StageCsv(benchmark::State& state) { static const fs::path p = csv_rows(); stage(state, p, true); }
void BM_BombLastCell(benchmark::State& state) {
  static const fs::path p = hand_workbook("wide.xlsx", R"(<row r="1"><c r="A1"><v>1</v></c></row>)"
                                                       R"(<row r="1048576"><c r="XFD1048576"><v>1</v></c></row>)");
  stage(state, p, false);
}
void BM_BombRows(benchmark::State& state) {
  std::string rows;
  static const fs::path p = [&] {
    // kRows + 2 gives 100,002 rows; taking the first as the header leaves 100,001 data rows, one
    // more than the large workbook holds.
    for (int row = 1; row <= kRows + 2; ++row) rows += "<row><c><v>" + std::to_string(row) + "</v></c></row>";
    return hand_workbook("tall.xlsx", rows);
  }();
  stage(state, p, false);
}
void BM_BombInflation(benchmark::State& state) { static const fs::path p = inflation_bomb(); stage(state, p, false); }

// One iteration each: a single staging of 100,000 rows or a single failing pass gives the time and
// the peak.
BENCHMARK(BM_StageWorkbook)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StageCsv)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BombLastCell)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BombRows)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BombInflation)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  // Runs after Shutdown, once every benchmark is done, deleting all the generated workbooks and
  // the CSV file.
  std::filesystem::remove_all(folder());
  return 0;
}
