/*
 * Defines the argument tables of the tag and lead-source commands and the JSON writers of their
 * replies. In a table each row pairs a key with the member it fills; a row marked kDefaulted may
 * be missing and then keeps the member's default. Writers emit every listed member under its key.
 */
#include "commands/collections/collections_json.h"

#include "infrastructure/json/field_writer.h"
#include "infrastructure/json/table_definition.h"

namespace lumapost::collections {

using json::field;
using json::kDefaulted;

// In the array form, elements fill members in this row order, so reordering rows changes which
// element lands where; object keys are matched by name.
LP_DEFINE_RECORD_TABLE(SaveTagInput, field<&R::id>("id"), field<&R::name>("name"), field<&R::color>("color"),
                       field<&R::category>("category"))

// Every member has a default, so the array form may stop after any element.
LP_DEFINE_SHORT_RECORD_TABLE(CollectionQuery, 0, field<&R::search>("search", kDefaulted),
                             field<&R::include_archived>("includeArchived", kDefaulted),
                             field<&R::page>("page", kDefaulted), field<&R::page_size>("pageSize", kDefaulted))

LP_DEFINE_RECORD_TABLE(EntityActionInput, field<&R::id>("id"), field<&R::confirmed>("confirmed"))

LP_DEFINE_RECORD_TABLE(MembershipInput, field<&R::collection_id>("collectionId"), field<&R::contact_ids>("contactIds"),
                       field<&R::action>("action"), field<&R::confirmed>("confirmed"))

LP_DEFINE_RECORD_TABLE(CollectionContactsQuery, field<&R::collection_id>("collectionId"),
                       field<&R::search>("search", kDefaulted), field<&R::page>("page"),
                       field<&R::page_size>("pageSize"))

LP_DEFINE_RECORD_TABLE(SaveLeadSourceInput, field<&R::id>("id"), field<&R::name>("name"))

LP_DEFINE_RECORD_TABLE(LeadSourceActionInput, field<&R::id>("id"), field<&R::confirmed>("confirmed"))

}  // namespace lumapost::collections

namespace lumapost::collections {

// The lead-source writer also serves list_lead_sources, which replies with a vector of these
// records; isBuiltin and isArchived are written for every source, archived or not.
LP_RECORD_WRITER(LeadSource, out<&R::id>("id"), out<&R::name>("name"), out<&R::source_key>("sourceKey"),
                 out<&R::is_builtin>("isBuiltin"), out<&R::is_archived>("isArchived"))

LP_RECORD_WRITER(Tag, out<&R::id>("id"), out<&R::name>("name"), out<&R::color>("color"), out<&R::category>("category"),
                 out<&R::usage_count>("usageCount"), out<&R::created_at>("createdAt"))

LP_RECORD_WRITER(CollectionContact, out<&R::id>("id"), out<&R::display_name>("displayName"),
                 out<&R::company>("company"), out<&R::phone>("phone"), out<&R::consent_state>("consentState"))

LP_RECORD_WRITER(MembershipChangeResult, out<&R::affected>("affected"))

}  // namespace lumapost::collections
