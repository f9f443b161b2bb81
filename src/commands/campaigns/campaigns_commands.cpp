// Commands of campaign drafts, engine and reports.
// An unbuilt row answers "not implemented" until its module binds its command function with bind<>.
#include <string>

#include "application/campaigns/drafts/draft_store.h"
#include "application/campaigns/finalize/campaign_finalization.h"
#include "application/campaigns/preview/campaign_preview.h"
#include "commands/campaigns/campaign_draft_json.h"
#include "commands/campaigns/campaign_preview_json.h"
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

Result<campaigns::CampaignSummary> finalize_campaign(const CommandEnv& env,
                                                     const campaigns::FinalizeCampaignInput& input) {
  return with_state(env, [&](AppState& state) { return campaigns::finalize_campaign_snapshot(state, input); });
}

Result<campaigns::CampaignPreview> preview_campaign(const CommandEnv& env, const campaigns::CampaignDraftInput& draft) {
  return with_state(env, [&](AppState& state) { return campaigns::build_campaign_preview(state, draft); });
}

const CommandBinding kBindings[] = {
    bind<&save_campaign_draft>("save_campaign_draft"),
    bind<&get_campaign_draft>("get_campaign_draft"),
    bind<&preview_campaign>("preview_campaign"),
    unbuilt<VariantReportQuery>("get_campaign_variant_report"),
    unbuilt<CampaignQuery>("list_campaigns"),
    bind<&finalize_campaign>("finalize_campaign"),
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
