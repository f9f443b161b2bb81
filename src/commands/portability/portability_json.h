// Argument records of the export, backup and restore commands.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "commands/common/record_table.h"

namespace lumapost {

// `start_data_backup`, `preflight_data_restore`: absent or null means no encryption.
struct EncryptionPassphraseInput {
  std::optional<std::string> encryption_passphrase;
};
LP_RECORD_TABLE(EncryptionPassphraseInput, false,
                field<&EncryptionPassphraseInput::encryption_passphrase>("encryptionPassphrase", kSecret))

// `start_data_export`; `outputPath` is replaced by the save dialog's choice.
struct StartExportInput {
  std::string format;
  std::vector<std::string> fields;
  bool include_archived = false;
  std::string output_path;
};
LP_RECORD_TABLE(StartExportInput, false, field<&StartExportInput::format>("format"),
                field<&StartExportInput::fields>("fields"),
                field<&StartExportInput::include_archived>("includeArchived"),
                field<&StartExportInput::output_path>("outputPath"))

// `start_data_restore`.
struct StartRestoreInput {
  std::string restore_id;
  bool confirmed = false;
};
LP_RECORD_TABLE(StartRestoreInput, false, field<&StartRestoreInput::restore_id>("restoreId"),
                field<&StartRestoreInput::confirmed>("confirmed"))

// `save_backup_schedule`; `destinationPath` is replaced by the folder dialog's choice.
struct SaveBackupScheduleInput {
  std::optional<std::string> id;
  std::string frequency;
  std::string destination_path;
  std::int64_t retention_count = 0;
  bool is_enabled = false;
};
LP_RECORD_TABLE(SaveBackupScheduleInput, false, field<&SaveBackupScheduleInput::id>("id"),
                field<&SaveBackupScheduleInput::frequency>("frequency"),
                field<&SaveBackupScheduleInput::destination_path>("destinationPath"),
                field<&SaveBackupScheduleInput::retention_count>("retentionCount"),
                field<&SaveBackupScheduleInput::is_enabled>("isEnabled"))

}  // namespace lumapost
