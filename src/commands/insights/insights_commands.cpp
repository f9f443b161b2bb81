// Commands of audit log, dashboard and notifications.
// An unbuilt row answers "not implemented" until its module binds its command function with bind<>.
#include <string>

#include "commands/common/command_groups.h"
#include "commands/consent/consent_json.h"
#include "commands/common/untabled_records.h"

namespace lumapost {
namespace {

const CommandBinding kBindings[] = {
    unbuilt<AuditQuery>("list_audit_events"),
    unbuilt<AppNotificationQuery>("list_notifications"),
    unbuilt<AppNotificationIdInput>("mark_notification_read"),
    unbuilt("mark_all_notifications_read"),
    unbuilt("clear_notifications"),
    unbuilt<AnalyticsQuery>("get_dashboard_analytics"),
    unbuilt<ExportAuditInput>("export_audit_events"),
    unbuilt<ConsentDashboardQuery>("get_consent_dashboard"),
};

}  // namespace

std::span<const CommandBinding> insights_command_bindings() { return kBindings; }

}  // namespace lumapost
