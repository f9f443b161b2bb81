// Commands of campaign drafts, engine and reports.
// An unbuilt row answers "not implemented" until its module binds its command function with bind<>.
#include <string>

#include "application/campaigns/drafts/draft_store.h"
#include "commands/campaigns/campaign_draft_json.h"
#include "commands/campaigns/campaign_summary_json.h"
#include "commands/common/command_groups.h"
#include "commands/campaigns/campaigns_json.h"
#include "commands/common/state_access.h"
#include "commands/common/untabled_records.h"

namespace lumapost {
namespace {

Result<campaigns::CampaignSummary> save_campaign_draft(const CommandEnv& env,
                                                       const campaigns::CampaignDraftInput& draft) {
  return with_state(env, [&](AppState& state) { return campaigns::persist_campaign_draft(state, draft, false); });
}

Result<campaigns::CampaignDraft> get_campaign_draft(const CommandEnv& env, const CampaignIdInput& input) {
  return with_state(env, [&](AppState& state) { return campaigns::load_campaign_draft(state, input.campaign_id); });
}

const CommandBinding kBindings[] = {
    bind<&save_campaign_draft>("save_campaign_draft"),
    bind<&get_campaign_draft>("get_campaign_draft"),
    unbuilt<campaigns::CampaignDraftInput>("preview_campaign"),
    unbuilt<VariantReportQuery>("get_campaign_variant_report"),
    unbuilt<CampaignQuery>("list_campaigns"),
    unbuilt<campaigns::FinalizeCampaignInput>("finalize_campaign"),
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
