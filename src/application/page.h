// Page<T>: one page of a listing. `data` holds this page's items, `total` counts every match on
// every page, and `page` and `page_size` repeat the query's numbers. `Number` is the type of the
// two page numbers: std::int64_t for most listings, std::uint32_t where the query carries unsigned
// ones. A listing with further members (a summary, the categories) derives from it and adds them.
//
// Written as JSON by commands/common/page.h: {data, total, page, pageSize}, or with the total last
// for the pages that declare that order.
//
// Thread-safety: a plain value.
#pragma once

#include <cstdint>
#include <vector>

namespace lumapost {

template <typename T, typename Number = std::int64_t>
struct Page {
  std::vector<T> data;
  std::int64_t total = 0;
  Number page = 0;
  Number page_size = 0;
};

}  // namespace lumapost
