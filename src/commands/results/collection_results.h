// Writing the results of the tag and lead-source commands. Pages of tags and of tag members
// write data, page, pageSize, total in this order, like the contact page.
//
// Thread-safety: stateless.
#pragma once

#include "application/collections/lead_sources.h"
#include "application/collections/records.h"
#include "commands/results/result_writer.h"

namespace lumapost::collections {

void write_json(json::JsonWriter& w, const LeadSource& s);
void write_json(json::JsonWriter& w, const Tag& t);
void write_json(json::JsonWriter& w, const CollectionContact& c);
void write_json(json::JsonWriter& w, const MembershipChangeResult& r);

template <typename T>
void write_json(json::JsonWriter& w, const CollectionPage<T>& p) {
  w.begin_object().key("data");
  ::lumapost::write_json(w, p.data);
  w.key("page").value(p.page).key("pageSize").value(p.page_size).key("total").value(p.total).end_object();
}

}  // namespace lumapost::collections
