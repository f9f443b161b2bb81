// Argument records whose field tables belong to modules not built yet. Each is read as its
// shape only (an object or an array, else "invalid type: ..., expected struct X") and kept
// whole for its module; a module replaces its alias with a tabled record when it is built.
// Records that carry a credential are flagged so a wrong-kind value is never echoed.
#pragma once

#include "infrastructure/json/decode.h"

namespace lumapost {

using AnalyticsQuery = json::UntabledRecord<"AnalyticsQuery">;
using AppNotificationIdInput = json::UntabledRecord<"AppNotificationIdInput">;
using AppNotificationQuery = json::UntabledRecord<"AppNotificationQuery">;
using AuditQuery = json::UntabledRecord<"AuditQuery">;
using ExportAuditInput = json::UntabledRecord<"ExportAuditInput">;
using GenerateAiTemplateInput = json::UntabledRecord<"GenerateAiTemplateInput">;
using SaveAiProviderSettingsInput = json::UntabledRecord<"SaveAiProviderSettingsInput", json::kHoldsSecret>;
using StartRetentionInput = json::UntabledRecord<"StartRetentionInput">;
using SubmitMetaTemplateInput = json::UntabledRecord<"SubmitMetaTemplateInput">;
using SyncMetaTemplatesInput = json::UntabledRecord<"SyncMetaTemplatesInput">;

}  // namespace lumapost
