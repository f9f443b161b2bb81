// The permanent delete of a template as the templates page asks for it: a template linked to
// Meta is removed at Meta first, through its account's transport, and only then locally.
//
// Checks, in order, each failing before anything is read:
//   1. `kind` exactly "template"                    Validation "invalid template kind"
//   2. `id`: at most 100 bytes as given, not blank after trimming, no control character
//      (U+0000..U+001F, U+007F..U+009F)             Validation "invalid template identifier"
//   3. `confirmed` true                             Validation "permanently deleting a template
//                                                   requires confirmation"
// Then: no such template is NotFound; a Meta template id without an account is Conflict
// "the Meta template is not linked to an account"; the transport's failure is returned as it is
// and nothing is deleted locally. The local delete's own failures (an occasion rule's default
// template, a template deleted meanwhile) are returned as they are, after the remote one went.
//
// Thread-safety: takes the database lock for the read and again for the local delete, and
// holds none during the transport call. REQUIRES the caller not to hold it.
#pragma once

#include <string_view>

#include "application/templates/template_records.h"
#include "domain/app_error.h"
#include "domain/clock.h"

namespace lumapost {
struct AppState;
}

namespace lumapost::templates {

inline constexpr std::string_view kMetaTemplateWithoutAccount = "the Meta template is not linked to an account";

// Validation "invalid template identifier" unless `id` passes the rule of step 2 above.
[[nodiscard]] Status check_linked_template_identifier(std::string_view id);

[[nodiscard]] Status delete_reply_template(AppState& state, const ReplyTemplateActionInput& input, const Clock& clock);

}  // namespace lumapost::templates
