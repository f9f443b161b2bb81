// Commands of contacts and custom fields. Each takes the database lock for its operation only;
// the export asks for its path before, with no lock held.
#include <filesystem>
#include <optional>
#include <string>

#include "application/app_state.h"
#include "application/collections/membership.h"
#include "application/contacts/contact_export.h"
#include "application/contacts/contact_listing.h"
#include "application/contacts/contact_query.h"
#include "application/contacts/contacts_service.h"
#include "application/contacts/custom_fields.h"
#include "application/contacts/lifecycle.h"
#include "commands/groups/command_groups.h"
#include "commands/records/collection_records.h"
#include "commands/records/contact_records.h"
#include "commands/results/collection_results.h"
#include "commands/results/contact_results.h"
#include "platform/shell.h"

namespace lumapost {
namespace {

// Some operations return only a Status, with no value; this turns success into a JsonNull, so the
// command answers with JSON null, and moves any app error into a command error.
CommandResult<JsonNull> to_null_result(Status status) {
  if (!status) return std::unexpected(command_error_from_app_error(std::move(status).error()));
  return JsonNull{};
}

// The object from lock() is a temporary of this one statement, so the lock is held only for the
// listing call and is already released when to_result converts the page below.
CommandResult<ContactPage<contacts::ContactRecord>> list_contacts(const CommandEnv& env, const ContactQuery& query) {
  auto page = contacts::list_contacts(*env.state->db->lock(), query.value);
  // The error is converted here by hand because the success value goes through to_result instead
  // of to_command_result.
  if (!page) return std::unexpected(command_error_from_app_error(std::move(page).error()));
  return to_result(std::move(*page));
}

// to_command_result turns both the record and any app error into the command's answer in one step.
CommandResult<contacts::ContactRecord> get_contact(const CommandEnv& env, const std::string& contact_id) {
  return to_command_result(contacts::get_contact(*env.state->db->lock(), contact_id));
}

// Each write command passes the environment's clock, so any timestamps set in the operation come
// from env.clock rather than from the system time.
CommandResult<contacts::ContactRecord> create_contact(const CommandEnv& env, const CreateContactInput& input) {
  return to_command_result(contacts::create_contact(*env.state->db->lock(), input.value, *env.clock));
}

CommandResult<contacts::ContactRecord> update_contact(const CommandEnv& env, const UpdateContactInput& input) {
  return to_command_result(contacts::update_contact(*env.state->db->lock(), input.value, *env.clock));
}

CommandResult<contacts::ContactRecord> archive_contact(const CommandEnv& env, const ContactActionInput& input) {
  return to_command_result(contacts::archive_contact(*env.state->db->lock(), input.value, *env.clock));
}

CommandResult<contacts::ContactRecord> restore_contact(const CommandEnv& env, const ContactActionInput& input) {
  return to_command_result(contacts::restore_contact(*env.state->db->lock(), input.value, *env.clock));
}

CommandResult<contacts::ContactRecord> trash_contact(const CommandEnv& env, const ContactActionInput& input) {
  return to_command_result(contacts::trash_contact(*env.state->db->lock(), input.value, *env.clock));
}

// The operation yields no record, only a Status, so the command answers null through
// to_null_result.
CommandResult<JsonNull> permanently_delete_contact(const CommandEnv& env, const ContactActionInput& input) {
  return to_null_result(contacts::permanently_delete_contact(*env.state->db->lock(), input.value, *env.clock));
}

CommandResult<BulkContactActionResult> bulk_contact_action(const CommandEnv& env,
                                                           const BulkContactActionInput& input) {
  // The whole bulk action runs under one lock taken for this statement.
  auto done = contacts::bulk_contact_action(*env.state->db->lock(), input.value, *env.clock);
  if (!done) return std::unexpected(command_error_from_app_error(std::move(done).error()));
  return to_result(*done);
}

// include_inactive is passed through as is, and the filtering it controls is done by the contacts
// module.
CommandResult<std::vector<contacts::CustomFieldDefinition>> list_contact_custom_fields(const CommandEnv& env,
                                                                                       bool include_inactive) {
  return to_command_result(contacts::list_contact_custom_fields(*env.state->db->lock(), include_inactive));
}

CommandResult<contacts::CustomFieldDefinition> save_contact_custom_field(
    const CommandEnv& env, const SaveCustomFieldDefinitionInput& input) {
  return to_command_result(contacts::save_contact_custom_field(*env.state->db->lock(), input.value, *env.clock));
}

// Deactivate, restore and permanent delete of a field definition answer null rather than the
// changed definition.
CommandResult<JsonNull> deactivate_contact_custom_field(const CommandEnv& env, const ContactActionInput& input) {
  return to_null_result(
      contacts::deactivate_contact_custom_field(*env.state->db->lock(), input.value, *env.clock));
}

CommandResult<JsonNull> restore_contact_custom_field(const CommandEnv& env, const ContactActionInput& input) {
  return to_null_result(contacts::restore_contact_custom_field(*env.state->db->lock(), input.value, *env.clock));
}

CommandResult<JsonNull> permanently_delete_contact_custom_field(const CommandEnv& env,
                                                                const ContactActionInput& input) {
  return to_null_result(
      contacts::permanently_delete_contact_custom_field(*env.state->db->lock(), input.value, *env.clock));
}

// Only the exact string "csv" gets the CSV dialog with contacts.csv. Any other format, such as
// "tsv" or "txt", gets the tab-separated dialog that offers both txt and tsv. Formats that
// export_separator refuses never reach here.
FileDialogOptions export_dialog(const std::string& format) {
  if (format == "csv") return {"Export contacts", "contacts.csv", {{"CSV", {"csv"}}}};
  return {"Export contacts", "contacts.txt", {{"Tab-separated text", {"txt", "tsv"}}}};
}

// Steps are ordered so that validation runs first, then the dialog with no lock held, then the
// export itself.
CommandResult<FileSaveResult> export_contacts(const CommandEnv& env, const ExportContactsInput& input) {
  // A refused format or query is answered before the dialog, so it never leaves an empty file.
  if (auto separator = contacts::export_separator(input.value.format); !separator) {
    return std::unexpected(command_error_from_app_error(std::move(separator).error()));
  }
  // The filter is built only to check the query; the export builds its own from input.value.
  if (auto filter = contacts::ContactFilter::from_query(input.value.query); !filter) {
    return std::unexpected(command_error_from_app_error(std::move(filter).error()));
  }
  // Stays empty when the dialog returns nothing, and that empty choice is passed on to the export
  // rather than answered here.
  std::optional<std::filesystem::path> chosen;
  if (auto path = env.app->save_file_dialog(export_dialog(input.value.format))) chosen = *path;
  // The database itself is passed, not a lock, so any locking during the export is left to
  // contacts::export_contacts.
  auto saved = contacts::export_contacts(*env.state->db, input.value, chosen);
  if (!saved) return std::unexpected(command_error_from_app_error(std::move(saved).error()));
  return to_result(std::move(*saved));
}

// The members of a tag, for the tags page; membership itself is the collections module's.
CommandResult<collections::CollectionPage<collections::CollectionContact>> list_tag_contacts(
    const CommandEnv& env, const CollectionContactsQuery& query) {
  // Tags use the collections module's shared member listing, told which kind of collection by
  // CollectionKind::kTag.
  return to_command_result(collections::list_collection_contacts(*env.state->db->lock(),
                                                                 collections::CollectionKind::kTag, query.value));
}

// Each string is the name by which callers invoke the bound function. All sixteen functions above
// are bound, each once.
constexpr CommandBinding kBindings[] = {
    bind<&export_contacts>("export_contacts"),
    bind<&list_contacts>("list_contacts"),
    bind<&get_contact>("get_contact"),
    bind<&create_contact>("create_contact"),
    bind<&update_contact>("update_contact"),
    bind<&archive_contact>("archive_contact"),
    bind<&restore_contact>("restore_contact"),
    bind<&trash_contact>("trash_contact"),
    bind<&permanently_delete_contact>("permanently_delete_contact"),
    bind<&bulk_contact_action>("bulk_contact_action"),
    bind<&list_contact_custom_fields>("list_contact_custom_fields"),
    bind<&save_contact_custom_field>("save_contact_custom_field"),
    bind<&deactivate_contact_custom_field>("deactivate_contact_custom_field"),
    bind<&restore_contact_custom_field>("restore_contact_custom_field"),
    bind<&permanently_delete_contact_custom_field>("permanently_delete_contact_custom_field"),
    bind<&list_tag_contacts>("list_tag_contacts"),
};

}  // namespace

// The span views the static constexpr table, so it stays valid for the whole program run.
std::span<const CommandBinding> contact_command_bindings() { return kBindings; }

}  // namespace lumapost
