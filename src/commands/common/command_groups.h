// The command bindings of each feature group, one file per group.
#pragma once

#include <span>

#include "commands/binding.h"

namespace lumapost {

std::span<const CommandBinding> core_command_bindings();  // start-up snapshot, main window and exit, preferences
std::span<const CommandBinding> jobs_command_bindings();  // job queue and database health
std::span<const CommandBinding> privacy_command_bindings();  // app lock, privacy overview and retention
std::span<const CommandBinding> insights_command_bindings();  // audit log, dashboard and notifications
std::span<const CommandBinding> ai_template_command_bindings();  // AI template drafting
std::span<const CommandBinding> update_command_bindings();  // update check
std::span<const CommandBinding> contact_sync_command_bindings();  // contact sync with sibling apps
std::span<const CommandBinding> account_command_bindings();  // messaging accounts and sending health
std::span<const CommandBinding> contact_command_bindings();  // contacts and custom fields
std::span<const CommandBinding> collection_command_bindings();  // tags and lead sources
std::span<const CommandBinding> timeline_command_bindings();  // notes and the contact timeline
std::span<const CommandBinding> import_command_bindings();  // contact import, duplicates and merge
std::span<const CommandBinding> consent_command_bindings();  // consent and suppression
std::span<const CommandBinding> template_command_bindings();  // reply templates, attachments and Meta template sync
std::span<const CommandBinding> campaign_command_bindings();  // campaign drafts, engine and reports
std::span<const CommandBinding> occasion_command_bindings();  // occasions
std::span<const CommandBinding> portability_command_bindings();  // export, backup, restore and integrity

}  // namespace lumapost
