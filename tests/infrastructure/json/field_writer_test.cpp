// Result writers built from a table of rows: every kind of row, in table order.
#include "infrastructure/json/field_writer.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace lumapost::json {
namespace {

// A nested record, used below as the element of a list and as an optional member.
struct Item {
  std::string id;
};

// The rows name the record's members through R, each with the key it is written under.
LP_RECORD_WRITER(Item, out<&R::id>("id"))

struct Totals {
  std::int64_t sent = 0;
  std::uint32_t failed = 0;
};

// A standalone row array, used by write_members below. It lists the same rows as the Totals
// writer.
constexpr OutField<Totals> kTotalsRows[] = {out<&Totals::sent>("sent"), out<&Totals::failed>("failed")};

// This writer is used when Totals appears as a nested object inside Sample.
LP_RECORD_WRITER(Totals, out<&R::sent>("sent"), out<&R::failed>("failed"))

struct Sample {
  std::string name;
  std::optional<std::string> note;
  std::int32_t offset = 0;
  double ratio = 0;
  bool active = false;
  Totals totals;
  std::vector<std::string> tags;
  std::vector<Item> items;
  std::optional<Item> first;
};

// out<&R::totals, &Totals::sent> writes a member of a member flat, under "sent". out<&R::totals>
// writes the whole Totals through its own writer. The last row is a key paired with a lambda that
// always writes true.
LP_RECORD_WRITER(Sample, out<&R::name>("name"), out<&R::note>("note"), out<&R::offset>("offset"),
                 out<&R::ratio>("ratio"), out<&R::active>("active"), out<&R::totals, &Totals::sent>("sent"),
                 out<&R::totals>("totals"), out<&R::tags>("tags"), out<&R::items>("items"),
                 out<&R::first>("first"), {"fixed", [](JsonWriter& w, const R&) { w.value(true); }})

// A record derived from another writes the base's members by their rows too.
struct Counted {
  std::int64_t total = 0;
};
// The rows name a member inherited from Counted through R, just as they name CountedPage's own
// member.
struct CountedPage : Counted {
  bool more = false;
};

LP_RECORD_WRITER(CountedPage, out<&R::total>("total"), out<&R::more>("more"))

// One table that both reads and writes its record.
struct Window {
  std::int32_t days = 7;
  std::optional<std::string> note;
  std::vector<std::string> tags;
  Totals totals;
};

// This declares the record_table lookup for Window, selected by its type_identity tag, before the
// macro below.
const RecordTable<Window>& record_table(std::type_identity<Window>);
// days, tags and the nested totals.sent are marked kDefaulted. The short form "[3]" in the last
// test fills days, the first row.
LP_DEFINE_SHORT_RECORD_TABLE_AND_WRITER(Window, 0, field<&R::days>("days", kDefaulted), field<&R::note>("note"),
                                        field<&R::tags>("tags", kDefaulted),
                                        field_in<&R::totals, &Totals::sent>("sent", kDefaulted))

template <typename T>
std::string written(const T& record) {
  JsonWriter w;
  write_json(w, record);
  // take is called on an rvalue so the writer hands over its text.
  return std::move(w).take();
}

TEST(FieldWriter, WritesEveryKindOfRowInTableOrder) {
  // The quote in name checks that escaping is applied inside row output.
  Sample sample{.name = "a\"b",
                .note = std::nullopt,
                .offset = -3,
                .ratio = 0.5,
                .active = true,
                .totals = {.sent = 7, .failed = 2},
                .tags = {"x", "y"},
                .items = {{"i1"}, {"i2"}},
                .first = Item{"i1"}};
  // Keys come out in row order. "sent" appears once flat and again inside "totals", and the absent
  // note is written as null.
  EXPECT_EQ(written(sample),
            R"({"name":"a\"b","note":null,"offset":-3,"ratio":0.5,"active":true,"sent":7,)"
            R"("totals":{"sent":7,"failed":2},"tags":["x","y"],"items":[{"id":"i1"},{"id":"i2"}],)"
            R"("first":{"id":"i1"},"fixed":true})");

  // Once note is set, the emptied list writes [] and the reset optional writes null.
  sample.note = "n";
  sample.items.clear();
  sample.first.reset();
  EXPECT_EQ(written(sample),
            R"({"name":"a\"b","note":"n","offset":-3,"ratio":0.5,"active":true,"sent":7,)"
            R"("totals":{"sent":7,"failed":2},"tags":["x","y"],"items":[],"first":null,"fixed":true})");
}

TEST(FieldWriter, MembersGoBetweenTheCallersOwnBraces) {
  JsonWriter w;
  w.begin_object().key("before").value(1);
  // write_members writes only the "key":value pairs, with no braces, so they continue the object
  // the caller has already opened.
  write_members(w, Totals{.sent = 4, .failed = 0}, kTotalsRows);
  w.key("after").value(2).end_object();
  EXPECT_EQ(w.text(), R"({"before":1,"sent":4,"failed":0,"after":2})");
}

TEST(FieldWriter, RowsOfABaseMemberServeTheDerivedRecord) {
  CountedPage page;
  page.total = 3;
  page.more = true;
  EXPECT_EQ(written(page), R"({"total":3,"more":true})");
}

TEST(FieldWriter, OneTableReadsAndWritesTheSameKeysInItsOrder) {
  Window window;
  // Input order does not matter for reading. days is absent and keeps its initializer 7, and the
  // output follows table order.
  ASSERT_TRUE(decode_value(Value::parse(R"({"tags":["a"],"note":"n","sent":4})"), window));
  EXPECT_EQ(written(window), R"({"days":7,"note":"n","tags":["a"],"sent":4})");

  Window read_back;
  // Reading the written text back and writing it again must give identical bytes.
  ASSERT_TRUE(decode_value(Value::parse(written(window)), read_back));
  EXPECT_EQ(written(read_back), written(window));

  Window short_form;
  // An array of one element fills only days. note becomes null, tags [] and sent 0.
  ASSERT_TRUE(decode_value(Value::parse("[3]"), short_form));
  EXPECT_EQ(written(short_form), R"({"days":3,"note":null,"tags":[],"sent":0})");
}

}  // namespace
}  // namespace lumapost::json
