#include "application/contacts/contact_listing.h"

#include <limits>

#include "application/contacts/contact_query.h"
#include "application/contacts/contact_rows.h"

namespace lumapost::contacts {

Result<ContactPage> list_contacts(db::Connection& db, const ContactQuery& query) {
  if (query.page < 1 || query.page > std::numeric_limits<std::uint32_t>::max()) {
    return fail(AppError::validation("invalid page"));
  }
  if (query.page_size < 1 || query.page_size > kMaxContactPageSize) {
    return fail(AppError::validation("invalid page size"));
  }
  LP_TRY(const auto filter, ContactFilter::from_query(query));
  ContactPage page;
  page.page = static_cast<std::uint32_t>(query.page);
  page.page_size = static_cast<std::uint32_t>(query.page_size);

  LP_TRY(auto count, db.prepare("SELECT count(*) FROM contacts c " + filter.where()));
  filter.bind(count);
  LP_TRY_STATUS(count.step_row());
  page.total = count.column_int64(0);
  if (page.total <= (query.page - 1) * query.page_size) return page;

  // The page's ids are chosen first, so the per-contact subqueries run for that page only.
  LP_TRY(auto rows, db.prepare(std::string(kContactRecordSelect) + "WHERE c.id IN (SELECT c.id FROM contacts c " +
                               filter.where() + " " + filter.order_by() + " LIMIT ?10 OFFSET ?11) " +
                               filter.order_by()));
  filter.bind(rows);
  rows.bind(10, query.page_size).bind(11, (query.page - 1) * query.page_size);
  for (;;) {
    LP_TRY(const bool row, rows.step());
    if (!row) break;
    page.data.push_back(read_contact_record(rows));
  }
  LP_TRY_STATUS(fill_primary_phones(db, page.data));
  return page;
}

}  // namespace lumapost::contacts
