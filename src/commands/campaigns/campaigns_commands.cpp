// Commands of campaign drafts, engine and reports.
// An unbuilt row answers "not implemented" until its module binds its command function with bind<>.
#include <string>

#include "commands/common/command_groups.h"
#include "commands/campaigns/campaigns_json.h"
#include "commands/common/untabled_records.h"

namespace lumapost {
namespace {

const CommandBinding kBindings[] = {
    unbuilt<CampaignDraftInput>("save_campaign_draft"),
    unbuilt<CampaignIdInput>("get_campaign_draft"),
    unbuilt<CampaignDraftInput>("preview_campaign"),
    unbuilt<VariantReportQuery>("get_campaign_variant_report"),
    unbuilt<CampaignQuery>("list_campaigns"),
    unbuilt<FinalizeCampaignInput>("finalize_campaign"),
    unbuilt<CampaignControlInput>("control_campaign"),
    unbuilt<CampaignIdInput>("refresh_paused_campaign_audience"),
    unbuilt<RemoveCampaignRecipientInput>("remove_paused_campaign_recipient"),
    unbuilt<DeleteCampaignInput>("delete_campaign"),
    unbuilt<CloneCampaignInput>("clone_campaign"),
    unbuilt<CampaignReportQuery>("list_campaign_reports"),
    unbuilt<CampaignReportDetailQuery>("get_campaign_report"),
};

}  // namespace

std::span<const CommandBinding> campaign_command_bindings() { return kBindings; }

}  // namespace lumapost
