// Commands of export, backup, restore and integrity.
// An unbuilt row answers "not implemented" until its module binds its command function with bind<>.
#include <string>

#include "commands/common/command_groups.h"
#include "commands/portability/portability_json.h"

namespace lumapost {

LP_COMMAND_BINDINGS(portability_command_bindings,
                    unbuilt<StartExportInput>("start_data_export"),
                    unbuilt("list_data_exports"),
                    unbuilt<EncryptionPassphraseInput>("start_data_backup"),
                    unbuilt("list_data_backups"),
                    unbuilt("list_backup_schedules"),
                    unbuilt<SaveBackupScheduleInput>("save_backup_schedule"),
                    unbuilt<EncryptionPassphraseInput>("preflight_data_restore"),
                    unbuilt<StartRestoreInput>("start_data_restore"))

}  // namespace lumapost
