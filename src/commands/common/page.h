// Writing a `Page<T>` (application/page.h): its members data, total, page, pageSize in this order,
// or with the total after the page numbers (`PageKeys::kTotalLast`, the contact and collection
// lists). A page with further members writes them after the shared ones, from one table of rows:
//   LP_RECORD_WRITER(JobPage, LP_PAGE_ROWS, out<&R::summary>("summary"))
#pragma once

#include "application/page.h"
#include "commands/common/result_writer.h"

namespace lumapost {

enum class PageKeys { kTotalFirst, kTotalLast };

template <typename T, typename Number>
void write_page_members(json::JsonWriter& w, const Page<T, Number>& p, PageKeys order = PageKeys::kTotalFirst) {
  w.key("data");
  write_json(w, p.data);
  if (order == PageKeys::kTotalFirst) w.key("total").value(p.total);
  w.key("page").value(p.page).key("pageSize").value(p.page_size);
  if (order == PageKeys::kTotalLast) w.key("total").value(p.total);
}

// The shared members as rows of a record writer's table (infrastructure/json/field_writer.h).
#define LP_PAGE_ROWS \
  out<&R::data>("data"), out<&R::total>("total"), out<&R::page>("page"), out<&R::page_size>("pageSize")

template <typename T, typename Number>
void write_json(json::JsonWriter& w, const Page<T, Number>& p) {
  w.begin_object();
  write_page_members(w, p);
  w.end_object();
}

}  // namespace lumapost
