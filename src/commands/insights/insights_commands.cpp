// Commands of audit log, dashboard and notifications.
// An unbuilt row answers "not implemented" until its module binds its command function with bind<>.
#include <string>

#include "application/consent/dashboard.h"
#include "commands/common/command_groups.h"
#include "commands/common/state_access.h"
#include "commands/common/untabled_records.h"
#include "commands/consent/consent_json.h"

namespace lumapost {
namespace {

// The consent page's read: the operation locks the database for its reads itself.
Result<consent::ConsentDashboard> get_consent_dashboard(const CommandEnv& env, const ConsentDashboardQuery& query) {
  return with_state(env, [&](AppState& state) { return consent::load_consent_dashboard(*state.db, query); });
}

}  // namespace

LP_COMMAND_BINDINGS(insights_command_bindings,
                    unbuilt<AuditQuery>("list_audit_events"),
                    unbuilt<AppNotificationQuery>("list_notifications"),
                    unbuilt<AppNotificationIdInput>("mark_notification_read"),
                    unbuilt("mark_all_notifications_read"),
                    unbuilt("clear_notifications"),
                    unbuilt<AnalyticsQuery>("get_dashboard_analytics"),
                    unbuilt<ExportAuditInput>("export_audit_events"),
                    bind<&get_consent_dashboard>("get_consent_dashboard"))

}  // namespace lumapost
