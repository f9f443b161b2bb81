// Commands of contacts and custom fields.
// An unbuilt row answers "not implemented" until its module binds its command function with bind<>.
#include <string>

#include "commands/groups/command_groups.h"
#include "commands/records/untabled_records.h"

namespace lumapost {
namespace {

constexpr CommandBinding kBindings[] = {
    unbuilt<ExportContactsInput>("export_contacts"),
    unbuilt<ContactQuery>("list_contacts"),
    unbuilt<std::string>("get_contact"),
    unbuilt<CreateContactInput>("create_contact"),
    unbuilt<ContactActionInput>("archive_contact"),
    unbuilt<ContactActionInput>("restore_contact"),
    unbuilt<ContactActionInput>("trash_contact"),
    unbuilt<ContactActionInput>("permanently_delete_contact"),
    unbuilt<BulkContactActionInput>("bulk_contact_action"),
    unbuilt<bool>("list_contact_custom_fields"),
    unbuilt<SaveCustomFieldDefinitionInput>("save_contact_custom_field"),
    unbuilt<ContactActionInput>("deactivate_contact_custom_field"),
    unbuilt<ContactActionInput>("restore_contact_custom_field"),
    unbuilt<ContactActionInput>("permanently_delete_contact_custom_field"),
    unbuilt<CollectionContactsQuery>("list_tag_contacts"),
};

}  // namespace

std::span<const CommandBinding> contact_command_bindings() { return kBindings; }

}  // namespace lumapost
