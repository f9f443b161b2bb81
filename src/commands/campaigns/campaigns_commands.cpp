// Commands of campaign drafts, engine and reports.
// An unbuilt row answers "not implemented" until its module binds its command function with bind<>.
#include <string>
#include <utility>

#include "application/campaigns/control/campaign_control.h"
#include "application/campaigns/drafts/draft_store.h"
#include "application/campaigns/finalize/campaign_finalization.h"
#include "application/campaigns/maintenance/audience_maintenance.h"
#include "application/campaigns/maintenance/campaign_clone.h"
#include "application/campaigns/maintenance/campaign_deletion.h"
#include "application/campaigns/preview/campaign_preview.h"
#include "application/campaigns/reports/campaign_list.h"
#include "application/campaigns/reports/campaign_report.h"
#include "application/campaigns/reports/variant_report.h"
#include "commands/campaigns/campaign_draft_json.h"
#include "commands/campaigns/campaign_preview_json.h"
#include "commands/campaigns/campaign_report_json.h"
#include "commands/campaigns/campaign_summary_json.h"
#include "commands/common/command_groups.h"
#include "commands/campaigns/campaigns_json.h"
#include "commands/common/state_access.h"
#include "commands/common/untabled_records.h"

namespace lumapost {
namespace {

// Saves the draft and replies with the campaign's summary, not the draft; get_campaign_draft is
// the call that reads the draft back.
Result<campaigns::CampaignSummary> save_campaign_draft(const CommandEnv& env,
                                                       const campaigns::CampaignDraftInput& draft) {
  // with_state gives the callee the whole AppState without holding the database lock for it, as
  // the lead-source commands rely on, so persist_campaign_draft takes the lock itself.
  return with_state(env, [&](AppState& state) { return campaigns::persist_campaign_draft(state, draft, false); });
}

Result<campaigns::CampaignDraft> get_campaign_draft(const CommandEnv& env, const CampaignIdInput& input) {
  return with_state(env, [&](AppState& state) { return campaigns::load_campaign_draft(state, input.campaign_id); });
}

// Finalizing takes a full draft beside the schedule and acknowledgement, and replies with the
// campaign's summary like save and control.
Result<campaigns::CampaignSummary> finalize_campaign(const CommandEnv& env,
                                                     const campaigns::FinalizeCampaignInput& input) {
  return with_state(env, [&](AppState& state) { return campaigns::finalize_campaign_snapshot(state, input); });
}

// Nothing here checks the action or `confirmed`; both pass straight to apply_campaign_action.
Result<campaigns::CampaignSummary> control_campaign(const CommandEnv& env,
                                                    const campaigns::CampaignControlInput& input) {
  return with_state(env, [&](AppState& state) { return campaigns::apply_campaign_action(state, input); });
}

// Takes the same draft input as save_campaign_draft, so a client can preview a draft as edited,
// before saving it; only the preview is returned.
Result<campaigns::CampaignPreview> preview_campaign(const CommandEnv& env, const campaigns::CampaignDraftInput& draft) {
  return with_state(env, [&](AppState& state) { return campaigns::build_campaign_preview(state, draft); });
}

// Variant report rows are paged by the query's page and pageSize; the reply repeats both beside
// recipientTotal.
Result<campaigns::CampaignVariantReport> get_campaign_variant_report(const CommandEnv& env,
                                                                    const campaigns::VariantReportQuery& query) {
  return with_state(env, [&](AppState& state) { return campaigns::load_campaign_variant_report(state, query); });
}

// Both list commands answer a Page of rows for the query's page, pageSize and accountId.
Result<Page<campaigns::CampaignSummary>> list_campaigns(const CommandEnv& env, const campaigns::CampaignQuery& query) {
  return with_state(env, [&](AppState& state) { return campaigns::list_campaign_summaries(state, query); });
}

Result<Page<campaigns::CampaignReportSummary>> list_campaign_reports(const CommandEnv& env,
                                                                     const campaigns::CampaignReportQuery& query) {
  return with_state(env, [&](AppState& state) { return campaigns::list_report_campaigns(state, query); });
}

Result<campaigns::CampaignReportDetail> get_campaign_report(const CommandEnv& env,
                                                            const campaigns::CampaignReportDetailQuery& query) {
  return with_state(env, [&](AppState& state) { return campaigns::load_campaign_report(state, query); });
}

// Refresh and removal both answer with the campaign's full report detail, so the client can redraw
// the report from the reply without a second get_campaign_report.
Result<campaigns::CampaignReportDetail> refresh_paused_campaign_audience(const CommandEnv& env,
                                                                         const CampaignIdInput& input) {
  return with_state(env, [&](AppState& state) { return campaigns::refresh_campaign_audience(state, input.campaign_id); });
}

Result<campaigns::CampaignReportDetail> remove_paused_campaign_recipient(const CommandEnv& env,
                                                                         const RemoveCampaignRecipientInput& input) {
  // The removal names the recipient by id within the campaign; both ids are passed through
  // unchecked here.
  return with_state(env, [&](AppState& state) {
    return campaigns::remove_campaign_recipient(state, input.campaign_id, input.recipient_id);
  });
}

// Deletion and cloning work on the connection alone, under with_db's lock, and read the time from
// env.clock, which must be set since it is dereferenced.
Status delete_campaign(const CommandEnv& env, const DeleteCampaignInput& input) {
  return with_db(env, [&](db::Connection& db) {
    return campaigns::delete_campaign_record(db, *env.clock, input.campaign_id, input.confirmed);
  });
}

Result<campaigns::CampaignDraft> clone_campaign(const CommandEnv& env, const CloneCampaignInput& input) {
  // Cloning replies with a CampaignDraft, the same shape get_campaign_draft returns, so the client
  // can read the result as it reads any loaded draft.
  return with_db(env, [&](db::Connection& db) {
    return campaigns::clone_campaign_record(db, *env.clock, input.campaign_id, input.name);
  });
}

}  // namespace

// The quoted strings are the command names clients call; each function's parameter and result
// types choose the argument table from campaigns_json.h and the writer used for the reply.
LP_COMMAND_BINDINGS(campaign_command_bindings,
                    bind<&save_campaign_draft>("save_campaign_draft"),
                    bind<&get_campaign_draft>("get_campaign_draft"),
                    bind<&preview_campaign>("preview_campaign"),
                    bind<&get_campaign_variant_report>("get_campaign_variant_report"),
                    bind<&list_campaigns>("list_campaigns"),
                    bind<&finalize_campaign>("finalize_campaign"),
                    bind<&control_campaign>("control_campaign"),
                    bind<&refresh_paused_campaign_audience>("refresh_paused_campaign_audience"),
                    bind<&remove_paused_campaign_recipient>("remove_paused_campaign_recipient"),
                    bind<&delete_campaign>("delete_campaign"),
                    bind<&clone_campaign>("clone_campaign"),
                    bind<&list_campaign_reports>("list_campaign_reports"),
                    bind<&get_campaign_report>("get_campaign_report"))

}  // namespace lumapost
