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
#include "commands/common/command_groups.h"
#include "commands/common/state_access.h"
#include "commands/collections/collections_json.h"
#include "commands/contacts/contacts_json.h"
#include "commands/collections/collections_json.h"
#include "commands/contacts/contacts_json.h"
#include "platform/shell.h"

namespace lumapost {
namespace {

// Each wrapper here passes its argument straight to the contacts operation of the same name inside
// with_db. The lock therefore covers only that call, and a missing state or database answers
// Internal before any work starts.
Result<contacts::ContactPage> list_contacts(const CommandEnv& env, const contacts::ContactQuery& query) {
  return with_db(env, [&](db::Connection& db) { return contacts::list_contacts(db, query); });
}

Result<contacts::ContactRecord> get_contact(const CommandEnv& env, const std::string& contact_id) {
  return with_db(env, [&](db::Connection& db) { return contacts::get_contact(db, contact_id); });
}

Result<contacts::ContactRecord> create_contact(const CommandEnv& env, const contacts::CreateContactInput& input) {
  // Writing operations receive the env's clock. The dispatcher guarantees it is never null, so it
  // is dereferenced without a check.
  return with_db(env, [&](db::Connection& db) { return contacts::create_contact(db, input, *env.clock); });
}

Result<contacts::ContactRecord> update_contact(const CommandEnv& env, const contacts::UpdateContactInput& input) {
  return with_db(env, [&](db::Connection& db) { return contacts::update_contact(db, input, *env.clock); });
}

Result<contacts::ContactRecord> archive_contact(const CommandEnv& env, const contacts::ContactActionInput& input) {
  return with_db(env, [&](db::Connection& db) { return contacts::archive_contact(db, input, *env.clock); });
}

Result<contacts::ContactRecord> restore_contact(const CommandEnv& env, const contacts::ContactActionInput& input) {
  return with_db(env, [&](db::Connection& db) { return contacts::restore_contact(db, input, *env.clock); });
}

Result<contacts::ContactRecord> trash_contact(const CommandEnv& env, const contacts::ContactActionInput& input) {
  return with_db(env, [&](db::Connection& db) { return contacts::trash_contact(db, input, *env.clock); });
}

// Returns only success or the operation's error, with no record.
Status permanently_delete_contact(const CommandEnv& env, const contacts::ContactActionInput& input) {
  return with_db(env, [&](db::Connection& db) { return contacts::permanently_delete_contact(db, input, *env.clock); });
}

Result<BulkContactActionResult> bulk_contact_action(const CommandEnv& env,
                                                    const contacts::BulkContactActionInput& input) {
  // LP_TRY returns the operation's error early. On success, to_result converts the module's record
  // into the command-layer record, whose only member is affected.
  LP_TRY(const contacts::BulkContactActionResult done,
         with_db(env, [&](db::Connection& db) { return contacts::bulk_contact_action(db, input, *env.clock); }));
  return to_result(done);
}

Result<std::vector<contacts::CustomFieldDefinition>> list_contact_custom_fields(const CommandEnv& env,
                                                                                bool include_inactive) {
  // The argument is a bare boolean and is passed through unchanged.
  return with_db(env, [&](db::Connection& db) { return contacts::list_contact_custom_fields(db, include_inactive); });
}

Result<contacts::CustomFieldDefinition> save_contact_custom_field(
    const CommandEnv& env, const contacts::SaveCustomFieldDefinitionInput& input) {
  return with_db(env, [&](db::Connection& db) { return contacts::save_contact_custom_field(db, input, *env.clock); });
}

Status deactivate_contact_custom_field(const CommandEnv& env, const contacts::ContactActionInput& input) {
  return with_db(env,
                 [&](db::Connection& db) { return contacts::deactivate_contact_custom_field(db, input, *env.clock); });
}

Status restore_contact_custom_field(const CommandEnv& env, const contacts::ContactActionInput& input) {
  return with_db(env, [&](db::Connection& db) { return contacts::restore_contact_custom_field(db, input, *env.clock); });
}

Status permanently_delete_contact_custom_field(const CommandEnv& env, const contacts::ContactActionInput& input) {
  return with_db(env, [&](db::Connection& db) {
    return contacts::permanently_delete_contact_custom_field(db, input, *env.clock);
  });
}

// Only the exact string "csv" picks the CSV dialog. Every other format gets the tab-separated one,
// named contacts.txt and offering txt and tsv filters.
FileDialogOptions export_dialog(const std::string& format) {
  if (format == "csv") return {"Export contacts", "contacts.csv", {{"CSV", {"csv"}}}};
  return {"Export contacts", "contacts.txt", {{"Tab-separated text", {"txt", "tsv"}}}};
}

Result<FileSaveResult> export_contacts(const CommandEnv& env, const contacts::ExportContactsInput& input) {
  // This is the check with_db would make, done by hand because the dialog below must run with no
  // lock held. The export operation then receives the database holder rather than a locked
  // connection.
  if (env.state == nullptr || env.state->db == nullptr) return database_not_open();
  // A refused format or query is answered before the dialog, so it never leaves an empty file.
  LP_TRY_STATUS(contacts::export_separator(input.format));
  // Only a failure is used here; the filter built on success is discarded.
  LP_TRY_STATUS(contacts::ContactFilter::from_query(input.query));
  const FileDialogOptions dialog = export_dialog(input.format);
  std::optional<std::filesystem::path> chosen;
  std::optional<BrowserDownload> download;
  // An empty answer means the user cancelled or no dialog exists, and both cases try the browser
  // download. If that offers nothing either, chosen stays empty and the export runs with no path.
  if (auto path = env.app->save_file_dialog(dialog)) {
    chosen = *path;
  } else {
    // A page in a browser has no dialog to answer: the file becomes a download there instead.
    LP_TRY(download, env.app->prepare_browser_download(*dialog.default_name));
    if (download) chosen = download->path;
  }
  auto saved = contacts::export_contacts(*env.state->db, input, chosen);
  if (!saved) {
    // A download that was prepared but never filled is withdrawn, so a failed export leaves no
    // file waiting for the page to fetch.
    if (download) env.app->withdraw_browser_download(*download);
    return fail(std::move(saved.error()));
  }
  // The module's result is converted first; the browser case then overwrites the name and adds the
  // address.
  FileSaveResult result = to_result(std::move(*saved));
  if (download) {
    // Replaces whatever name the export reported with the dialog's default, for example
    // contacts.csv for the csv format.
    result.file_name = *dialog.default_name;  // the name the browser saves it under
    // Setting the address is what makes the writer emit downloadUrl. A dialog save leaves it
    // empty, so that reply carries only fileName, rows and cancelled.
    result.download_url = std::move(download->url);
  }
  return result;
}

// The members of a tag, for the tags page; membership itself is the collections module's.
Result<collections::CollectionPage<collections::CollectionContact>> list_tag_contacts(
    const CommandEnv& env, const collections::CollectionContactsQuery& query) {
  // The kind is fixed to tags here, so this command can never list another kind of collection,
  // whatever the query holds.
  return with_db(env, [&](db::Connection& db) {
    return collections::list_collection_contacts(db, collections::CollectionKind::kTag, query);
  });
}

}  // namespace

// The tag-members command is bound in the contact group, beside the contact listing, although its
// listing comes from the collections module.
LP_COMMAND_BINDINGS(contact_command_bindings,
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
                    bind<&list_tag_contacts>("list_tag_contacts"))

}  // namespace lumapost
