// Commands of contact import, duplicates and merge. Staging takes the database lock itself (the
// header row is read before it); the open dialog is shown with no lock held.
// An unbuilt row answers "not implemented" until its module binds its command function with bind<>.
#include <optional>
#include <string>
#include <vector>

#include "application/app_state.h"
#include "application/imports/contact_merge.h"
#include "application/imports/duplicate_pairs.h"
#include "application/imports/import_sessions.h"
#include "application/imports/import_template.h"
#include "application/imports/prepare.h"
#include "application/imports/preview.h"
#include "application/imports/start.h"
#include "application/imports/staging.h"
#include "commands/common/command_groups.h"
#include "commands/common/small_results.h"
#include "commands/common/state_access.h"
#include "commands/imports/imports_json.h"
#include "platform/shell.h"

namespace lumapost {
namespace {

// Used when the open dialog reports a choice that is not a local file.
constexpr const char* kNotALocalFile = "the selected import file is not a readable local file";

// The dialog has an empty title, proposes no file name, and offers one filter for csv, txt and
// xlsx.
FileDialogOptions import_dialog() { return {"", std::nullopt, {{"Contact data", {"csv", "txt", "xlsx"}}}}; }

// The database check comes before the dialog, so no dialog is shown when there is no database. A
// cancelled choice succeeds with an empty optional, a non-local choice fails with an import error,
// and only a path goes on to staging.
Result<std::optional<imports::StagedImport>> stage_contact_import_file(const CommandEnv& env) {
  if (env.state == nullptr || env.state->db == nullptr) return database_not_open();
  OpenFileChoice choice = env.app->choose_file_to_open(import_dialog());
  switch (choice.kind) {
    case OpenFileChoice::Kind::kCancelled: return std::optional<imports::StagedImport>();
    case OpenFileChoice::Kind::kNotLocal: return fail(AppError::import_error(kNotALocalFile));
    case OpenFileChoice::Kind::kPath: break;
  }
  // The database is passed unlocked, since staging takes the lock itself. The result is wrapped in
  // an optional so that a staged file and a cancel share one return type.
  LP_TRY(imports::StagedImport staged, imports::stage_import_file(*env.state->db, *env.clock, choice.path));
  return std::optional<imports::StagedImport>(std::move(staged));
}

constexpr const char* kTemplateNotWritable = "the selected template destination is not writable";

// Runs on the asynchronous pool: the dialog waits for the user with no lock held, and the
// template takes the lock only to read the custom fields.
Result<FileSaveResult> download_contact_import_template(const CommandEnv& env, const std::string& format) {
  if (env.state == nullptr || env.state->db == nullptr) return database_not_open();
  // Only "txt" gives a txt template; any other value, such as "xlsx" or an empty string, gives
  // csv. For "csv" the proposed name becomes lumapost-contact-import-template.csv.
  const std::string extension = format == "txt" ? "txt" : "csv";
  const std::string proposed = "lumapost-contact-import-template." + extension;
  OpenFileChoice choice = env.app->choose_file_to_save({"", proposed, {{"Contact template", {extension}}}});
  std::optional<BrowserDownload> download;
  switch (choice.kind) {
    case OpenFileChoice::Kind::kCancelled: {
      // A page in a browser has no dialog to answer: the template becomes a download there instead.
      LP_TRY(download, env.app->prepare_browser_download(proposed));
      // With no browser download available, the answer is the proposed name, 0 rows, cancelled set
      // to true, and no URL.
      if (!download) return FileSaveResult{proposed, 0, true, std::nullopt};
      // Points the builder at the download's file, so the template is written where the browser
      // will fetch it.
      choice.path = download->path.string();
      break;
    }
    // A choice that is not local is a validation error here, while the open dialog treats the same
    // choice as an import error.
    case OpenFileChoice::Kind::kNotLocal: return fail(AppError::validation(kTemplateNotWritable));
    case OpenFileChoice::Kind::kPath: break;
  }
  auto saved = imports::build_contact_import_template(*env.state->db, choice.path, extension);
  if (!saved) {
    // Withdraws the prepared download on failure, so a failed build leaves no download behind.
    if (download) env.app->withdraw_browser_download(*download);
    return fail(std::move(saved.error()));
  }
  // In the download case the name is the proposed one, cancelled is false, and the URL lets the
  // page fetch the file.
  if (download) return FileSaveResult{proposed, saved->rows, false, std::move(download->url)};
  // In the dialog case the file name, row count and cancelled flag all come from the builder.
  return FileSaveResult{std::move(saved->file_name), saved->rows, saved->cancelled, std::nullopt};
}

Result<imports::StagedImport> stage_contact_import_paste(const CommandEnv& env, const imports::StagePasteInput& input) {
  return with_state(env, [&](AppState& state) { return imports::stage_pasted_import(*state.db, *env.clock, input); });
}

// This is the only command here that goes through with_db, so its operation sees the connection
// rather than the whole state.
Result<std::vector<imports::ImportSession>> list_contact_import_sessions(const CommandEnv& env) {
  return with_db(env, [](db::Connection& db) { return imports::list_import_sessions(db); });
}

// Only page and page_size from the query reach the listing.
Result<imports::DuplicatePairPage> list_contact_duplicates(const CommandEnv& env, const imports::DuplicateQuery& query) {
  return with_state(env, [&](AppState& state) {
    return imports::list_duplicate_pairs(*state.db, query.page, query.page_size);
  });
}

Result<imports::MergeContactsResult> merge_contacts(const CommandEnv& env, const imports::MergeContactsInput& input) {
  return with_state(env, [&](AppState& state) { return imports::merge_contact_records(*state.db, input, *env.clock); });
}

// Preparing, previewing, resolving a row and starting all name their import session by the
// sessionId in their input.
Result<imports::ImportPreview> prepare_contact_import(const CommandEnv& env, const imports::PrepareImportInput& input) {
  return with_state(env, [&](AppState& state) { return imports::prepare_import_rows(*state.db, *env.clock, input); });
}

Result<imports::ImportPreview> preview_contact_import(const CommandEnv& env, const imports::ImportPreviewQuery& query) {
  return with_state(env, [&](AppState& state) { return imports::preview_import_rows(*state.db, query); });
}

Result<imports::ImportRow> set_contact_import_row_resolution(const CommandEnv& env,
                                                             const imports::ImportRowResolutionInput& input) {
  return with_state(env,
                    [&](AppState& state) { return imports::set_import_row_resolution(*state.db, *env.clock, input); });
}

// The answer is a job id and a count of queued rows, not the imported contacts.
Result<imports::StartImportResult> start_contact_import(const CommandEnv& env, const imports::StartImportInput& input) {
  return with_state(env, [&](AppState& state) { return imports::queue_contact_import(*state.db, *env.clock, input); });
}

}  // namespace

// Each string is the name callers use; the order here differs from the order of the definitions
// above.
LP_COMMAND_BINDINGS(import_command_bindings,
                    bind<&download_contact_import_template>("download_contact_import_template"),
                    bind<&stage_contact_import_file>("stage_contact_import_file"),
                    bind<&stage_contact_import_paste>("stage_contact_import_paste"),
                    bind<&list_contact_import_sessions>("list_contact_import_sessions"),
                    bind<&prepare_contact_import>("prepare_contact_import"),
                    bind<&preview_contact_import>("preview_contact_import"),
                    bind<&set_contact_import_row_resolution>("set_contact_import_row_resolution"),
                    bind<&start_contact_import>("start_contact_import"),
                    bind<&list_contact_duplicates>("list_contact_duplicates"),
                    bind<&merge_contacts>("merge_contacts"))

}  // namespace lumapost
