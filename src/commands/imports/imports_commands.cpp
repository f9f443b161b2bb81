// Commands of contact import, duplicates and merge.
// An unbuilt row answers "not implemented" until its module binds its command function with bind<>.
#include <string>

#include "commands/common/command_groups.h"
#include "commands/common/untabled_records.h"

namespace lumapost {
namespace {

const CommandBinding kBindings[] = {
    unbuilt<std::string>("download_contact_import_template"),
    unbuilt("stage_contact_import_file"),
    unbuilt<StagePasteInput>("stage_contact_import_paste"),
    unbuilt("list_contact_import_sessions"),
    unbuilt<PrepareImportInput>("prepare_contact_import"),
    unbuilt<ImportPreviewQuery>("preview_contact_import"),
    unbuilt<ImportRowResolutionInput>("set_contact_import_row_resolution"),
    unbuilt<StartImportInput>("start_contact_import"),
    unbuilt<DuplicateQuery>("list_contact_duplicates"),
    unbuilt<MergeContactsInput>("merge_contacts"),
};

}  // namespace

std::span<const CommandBinding> import_command_bindings() { return kBindings; }

}  // namespace lumapost
