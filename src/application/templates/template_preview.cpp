/*
 * Renders a template body against one contact's values and reports whether it could be used as it
 * stands. The preview checks the behaviour word, the body length and the placeholder syntax before
 * the lock. Under the lock it splits the body's variables into unknown ones (not among the known
 * keys) and missing ones (no usable contact value), renders the text, and appends block reasons,
 * with the attachment check last. canUse is set only after every reason is in.
 * read_attachment_kind and account_supports_attachment_kind expect the caller to hold the lock, as
 * the preview does.
 */
#include "application/templates/template_preview.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <optional>
#include <vector>

#include "application/templates/contact_variables.h"
#include "application/templates/template_rules.h"
#include "application/templates/template_variables.h"
#include "infrastructure/database/row_reads.h"
#include "infrastructure/text/text_rules.h"

namespace lumapost::templates {
namespace {

// Counted in code points, not bytes, matching the save's body limit, so a body of 10000 four-byte
// characters still passes.
constexpr std::size_t kMaxBody = 10000;

// Only an unarchived attachment of 'local' matches; query_found reports no row as NotFound, which
// the header promises.
constexpr char kAttachmentKind[] =
    "SELECT kind FROM reusable_attachments WHERE id = ?1 AND workspace_id = 'local' AND archived_at IS NULL";

// One statement per attachment kind, so the stored kind only ever picks among constants.
struct CapabilityQuery {
  std::string_view kind;
  const char* sql;
};
// The statements differ only in the capability column they read. A kind outside these four finds
// no entry and is refused before any SQL is prepared.
constexpr std::array<CapabilityQuery, 4> kCapabilityQueries = {{
    {"image",
     "SELECT c.supports_images FROM account_capabilities c JOIN messaging_accounts a ON a.id = c.account_id "
     "WHERE a.id = ?1 AND a.workspace_id = 'local' AND a.archived_at IS NULL"},
    {"video",
     "SELECT c.supports_video FROM account_capabilities c JOIN messaging_accounts a ON a.id = c.account_id "
     "WHERE a.id = ?1 AND a.workspace_id = 'local' AND a.archived_at IS NULL"},
    {"document",
     "SELECT c.supports_documents FROM account_capabilities c JOIN messaging_accounts a ON a.id = c.account_id "
     "WHERE a.id = ?1 AND a.workspace_id = 'local' AND a.archived_at IS NULL"},
    {"voice",
     "SELECT c.supports_voice FROM account_capabilities c JOIN messaging_accounts a ON a.id = c.account_id "
     "WHERE a.id = ?1 AND a.workspace_id = 'local' AND a.archived_at IS NULL"},
}};

// The trimmed text of an optional input, or none when absent or blank.
std::optional<std::string> given(const std::optional<std::string>& text) {
  if (!text) return std::nullopt;
  // Callers use the trimmed copy, so " c1 " looks up c1.
  std::string trimmed = trim_text(*text);
  if (trimmed.empty()) return std::nullopt;
  return trimmed;
}

// The usable value of `key`: present and not blank after trimming.
const std::string* usable_value(const ContactValueMap& values, std::string_view key) {
  auto it = values.find(key);
  // A value of only spaces counts as absent, yet a usable value is returned untrimmed, so " Ann "
  // renders with its spaces.
  if (it == values.end() || trim_text(it->second).empty()) return nullptr;
  return &it->second;
}

// Names compare lower-cased, as the variable lists hold them: {{First_Name}} is first_name.
std::string render(std::string_view body, std::string_view behavior, const ContactValueMap& values,
                   const std::vector<std::string>& unknown) {
  std::string out;
  std::size_t from = 0;
  for (const Placeholder& p : find_template_placeholders(body)) {
    // Copies the text between the previous placeholder's end and this one's start; for "Hi
    // {{name}}!" this is "Hi ".
    out.append(body.substr(from, p.begin - from));
    from = p.end;
    const std::string name = ascii_lowercase(p.variable);
    const std::string_view written = body.substr(p.begin, p.end - p.begin);
    // Unknown names are tested first, so they stay as written even under "empty" and even when the
    // contact has a value under that key.
    if (is_one_of(unknown, name)) {
      out.append(written);
    } else if (const std::string* value = usable_value(values, name)) {
      out.append(*value);
    } else if (behavior != "empty") {
      out.append(written);
    }
  }
  // The tail after the last placeholder, or the whole body when there is none.
  out.append(body.substr(from));
  return out;
}

// Adds the attachment's reasons and sets attachmentSupported.
Status check_attachment(db::Connection& db, const PreviewReplyTemplateInput& input, ReplyTemplatePreview& preview) {
  const auto attachment_id = given(input.attachment_id);
  // Without an attachment nothing is added and attachmentSupported keeps its default of true.
  if (!attachment_id) return {};
  // The kind is read before the account is looked at, so an absent or archived attachment fails
  // with NotFound even when no account is given.
  LP_TRY(const std::string kind, read_attachment_kind(db, *attachment_id));
  const auto account_id = given(input.account_id);
  if (!account_id) {
    preview.block_reasons.emplace_back("account_required");
    preview.attachment_supported = false;
    return {};
  }
  // An error here, such as a bad account id or an unknown account, fails the whole preview instead
  // of adding a reason.
  LP_TRY(preview.attachment_supported, account_supports_attachment_kind(db, *account_id, kind));
  if (!preview.attachment_supported) preview.block_reasons.emplace_back("attachment_unsupported");
  return {};
}

}  // namespace

Result<std::string> read_attachment_kind(db::Connection& db, std::string_view id) {
  return db::query_found(db, kAttachmentKind, {id},
                         [](const db::Statement& row) -> Result<std::string> { return row.column_text(0); });
}

Result<bool> account_supports_attachment_kind(db::Connection& db, std::string_view account_id,
                                              std::string_view kind) {
  // The id is checked before the kind, so a bad id with an unsupported kind reports the identifier
  // error.
  LP_TRY_STATUS(validate_template_identifier(account_id));
  const auto it = std::find_if(kCapabilityQueries.begin(), kCapabilityQueries.end(),
                               [&](const CapabilityQuery& q) { return q.kind == kind; });
  if (it == kCapabilityQueries.end()) return fail(AppError::validation(std::string(kUnsupportedAttachmentKind)));
  LP_TRY(auto query, db.prepare(it->sql));
  query.bind(1, account_id);
  LP_TRY(const bool found, query.step());
  // No row means the account is missing or archived, or it has no capability row.
  if (!found) return fail(AppError::not_found());
  // Any nonzero stored value counts as support.
  return query.column_int64(0) != 0;
}

Result<ReplyTemplatePreview> preview_reply_template_body(Database& database,
                                                         const PreviewReplyTemplateInput& input) {
  LP_TRY_STATUS(check_missing_value_behavior(input.missing_value_behavior));
  // Refused before the lock.
  if (count_code_points(input.body) > kMaxBody) return fail(AppError::validation(std::string(kBodyTooLong)));
  ReplyTemplatePreview preview;
  // Fails on bad placeholder syntax, still before the lock.
  LP_TRY(preview.variables, extract_template_variables(input.body));

  // Held until the function returns; every read below shares it, without a transaction.
  auto db = database.lock();
  LP_TRY(const std::vector<std::string> known, read_known_variable_keys(*db));
  for (const std::string& variable : preview.variables) {
    if (!is_one_of(known, variable)) preview.unknown_variables.push_back(variable);
  }
  ContactValueMap values;
  // Without a contact the map stays empty, so every known variable becomes missing.
  if (const auto contact_id = given(input.contact_id)) {
    LP_TRY_STATUS(validate_template_identifier(*contact_id));
    LP_TRY(values, read_contact_values(*db, *contact_id));
  }
  for (const std::string& variable : preview.variables) {
    // Unknown variables are left out, so no variable is in both lists.
    if (!is_one_of(preview.unknown_variables, variable) && usable_value(values, variable) == nullptr) {
      preview.missing_variables.push_back(variable);
    }
  }
  preview.rendered_text = render(input.body, input.missing_value_behavior, values, preview.unknown_variables);
  if (!preview.unknown_variables.empty()) preview.block_reasons.emplace_back("unknown_variables");
  // Under "keep" and "empty", missing values do not block.
  if (input.missing_value_behavior == "block" && !preview.missing_variables.empty()) {
    preview.block_reasons.emplace_back("missing_values");
  }
  LP_TRY_STATUS(check_attachment(*db, input, preview));
  // Decided last, after the attachment reasons are in.
  preview.can_use = preview.block_reasons.empty();
  return preview;
}

}  // namespace lumapost::templates
