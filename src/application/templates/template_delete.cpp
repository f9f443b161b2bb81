/*
 * Deletes a template everywhere it exists. It validates kind, id and confirmation, reads the
 * template's Meta link under a short lock, calls the account's transport with no lock held, and
 * only then hands off to delete_reply_template_record for the local delete. Because the remote
 * removal comes first, a transport failure leaves the local template untouched.
 */
#include "application/templates/template_delete.h"

#include <optional>
#include <string>

#include "application/accounts/account_registry.h"
#include "application/app_state.h"
#include "application/templates/template_lifecycle.h"
#include "application/templates/template_rules.h"
#include "domain/messaging/messaging_transport.h"
#include "infrastructure/database/row_reads.h"
#include "infrastructure/text/text_rules.h"

namespace lumapost::templates {
namespace {

// This limit counts bytes, not characters: an id of 34 three-byte characters (102 bytes) fails.
constexpr std::size_t kMaxIdentifierBytes = 100;

// The LEFT JOIN still finds a template whose account row is missing; its transport_type then reads
// NULL.
constexpr char kReadLink[] =
    "SELECT t.account_id, t.meta_template_id, t.name, a.transport_type "
    "FROM message_templates t LEFT JOIN messaging_accounts a ON a.id = t.account_id "
    "WHERE t.id = ?1 AND t.workspace_id = 'local'";

struct MetaLink {
  std::optional<std::string> account_id;
  std::optional<std::string> meta_template_id;
  std::string name;
  std::optional<std::string> transport_type;
};

// The lock is released when `db` leaves scope at return, before any transport call is made.
Result<MetaLink> read_meta_link(AppState& state, std::string_view id) {
  auto db = state.db->lock();
  return db::query_found(*db, kReadLink, {id}, [](const db::Statement& row) -> Result<MetaLink> {
    return MetaLink{row.column_optional_text(0), row.column_optional_text(1), row.column_text(2),
                    row.column_optional_text(3)};
  });
}

}  // namespace

Status check_linked_template_identifier(std::string_view id) {
  // Size is measured on the id as given, while blankness is tested on the Unicode-trimmed text: "
  // " fails as blank.
  if (id.size() > kMaxIdentifierBytes || trim_unicode(id).empty() || has_control_character(id)) {
    return fail(AppError::validation(std::string(kInvalidTemplateIdentifier)));
  }
  return {};
}

Status delete_reply_template(AppState& state, const ReplyTemplateActionInput& input, const Clock& clock) {
  LP_TRY_STATUS(check_template_kind(input.kind));
  LP_TRY_STATUS(check_linked_template_identifier(input.id));
  if (!input.confirmed) return fail(AppError::validation(std::string(kDeleteNeedsConfirmation)));
  LP_TRY(const MetaLink link, read_meta_link(state, input.id));
  // A template without a Meta template id skips the transport and is only deleted locally.
  if (link.meta_template_id) {
    if (!link.account_id) return fail(AppError::conflict(std::string(kMetaTemplateWithoutAccount)));
    // Deleting an account clears its templates' account_id, so a linked account has a kind.
    LP_TRY(const auto transport, transport_of_kind(state, link.transport_type.value_or("")));
    LP_TRY_STATUS(transport->delete_template(*link.account_id, *link.meta_template_id, link.name));
  }
  // The local delete repeats the kind, id and confirmation checks under its own lock. If it fails
  // here, the Meta copy is already gone.
  return delete_reply_template_record(*state.db, input, clock);
}

}  // namespace lumapost::templates
