// The paged results: `Page` (data, total, page, pageSize) and `ContactPage`, whose page numbers
// are unsigned 32-bit and come before its total.
#pragma once

#include <cstdint>
#include <vector>

#include "commands/common/result_writer.h"

namespace lumapost {

template <typename T>
struct Page {
  std::vector<T> data;
  std::int64_t total = 0;
  std::int64_t page = 0;
  std::int64_t page_size = 0;
};

template <typename T>
void write_json(json::JsonWriter& w, const Page<T>& p) {
  w.begin_object().key("data");
  write_json(w, p.data);
  w.key("total").value(p.total).key("page").value(p.page).key("pageSize").value(p.page_size).end_object();
}

template <typename T>
struct ContactPage {
  std::vector<T> data;
  std::uint32_t page = 0;
  std::uint32_t page_size = 0;
  std::int64_t total = 0;
};

template <typename T>
void write_json(json::JsonWriter& w, const ContactPage<T>& p) {
  w.begin_object().key("data");
  write_json(w, p.data);
  w.key("page").value(p.page).key("pageSize").value(p.page_size).key("total").value(p.total).end_object();
}

}  // namespace lumapost
