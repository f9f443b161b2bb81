/*
 * Defines the JSON writers of the campaign report replies: the summary rows of the report list, a
 * single campaign's report detail, and the variant report. The detail and the variant report each
 * pair a page of recipient rows with recipientTotal, page and pageSize, so a client can tell how
 * many pages there are; for example recipientTotal 45 with pageSize 20 means three pages. The
 * detail also carries its runs, each with its own counts. The campaign summary writers are
 * included so that a summary nested in a report record has a writer in scope. Counts are written
 * as the records hold them; nothing here sums or checks them.
 */
#include "commands/campaigns/campaign_report_json.h"

#include "commands/campaigns/campaign_summary_json.h"
#include "infrastructure/json/field_writer.h"

namespace lumapost::campaigns {

// ErrorCodeCount has no nested members; it comes first only for reading order, since the header's
// declarations let each writer here call any other whatever the definition order.
LP_RECORD_WRITER(ErrorCodeCount, out<&R::code>("code"), out<&R::count>("count"))

LP_RECORD_WRITER(CampaignReportSummary, out<&R::campaign>("campaign"), out<&R::report_kind>("reportKind"),
                 out<&R::occasion_rule_name>("occasionRuleName"), out<&R::pending>("pending"),
                 out<&R::sending>("sending"), out<&R::acknowledged>("acknowledged"), out<&R::failed>("failed"),
                 out<&R::ambiguous>("ambiguous"), out<&R::excluded_at_send>("excludedAtSend"),
                 out<&R::attempted>("attempted"), out<&R::run_count>("runCount"), out<&R::started_at>("startedAt"),
                 out<&R::completed_at>("completedAt"), out<&R::meta_template_name>("metaTemplateName"),
                 out<&R::meta_template_language>("metaTemplateLanguage"), out<&R::errors>("errors"))

LP_RECORD_WRITER(CampaignRunReport, out<&R::run_number>("runNumber"), out<&R::status>("status"),
                 out<&R::scheduled_at>("scheduledAt"), out<&R::started_at>("startedAt"),
                 out<&R::completed_at>("completedAt"), out<&R::total_recipients>("totalRecipients"),
                 out<&R::acknowledged>("acknowledged"), out<&R::failed>("failed"), out<&R::ambiguous>("ambiguous"),
                 out<&R::excluded>("excluded"))

LP_RECORD_WRITER(ReportRecipient, out<&R::id>("id"), out<&R::display_name>("displayName"),
                 out<&R::destination>("destination"), out<&R::consent>("consent"), out<&R::status>("status"),
                 out<&R::attempt_count>("attemptCount"), out<&R::last_error_code>("lastErrorCode"),
                 out<&R::sent_at>("sentAt"))

LP_RECORD_WRITER(CampaignReportDetail, out<&R::summary>("summary"), out<&R::recipients>("recipients"),
                 out<&R::recipient_total>("recipientTotal"), out<&R::page>("page"), out<&R::page_size>("pageSize"),
                 out<&R::runs>("runs"))

LP_RECORD_WRITER(VariantReportRow, out<&R::id>("id"), out<&R::name>("name"), out<&R::allocation>("allocation"),
                 out<&R::segment_id>("segmentId"), out<&R::segment_name>("segmentName"), out<&R::assigned>("assigned"),
                 out<&R::attempted>("attempted"), out<&R::acknowledged>("acknowledged"), out<&R::failed>("failed"),
                 out<&R::unconfirmed>("unconfirmed"), out<&R::replies>("replies"), out<&R::opt_outs>("optOuts"))

LP_RECORD_WRITER(VariantRecipientRow, out<&R::id>("id"), out<&R::display_name>("displayName"),
                 out<&R::destination>("destination"), out<&R::variant_id>("variantId"),
                 out<&R::variant_name>("variantName"), out<&R::status>("status"), out<&R::attempted>("attempted"),
                 out<&R::replied>("replied"), out<&R::opted_out>("optedOut"))

LP_RECORD_WRITER(CampaignVariantReport, out<&R::campaign_id>("campaignId"), out<&R::campaign_name>("campaignName"),
                 out<&R::variant_mode>("variantMode"), out<&R::variants>("variants"), out<&R::recipients>("recipients"),
                 out<&R::recipient_total>("recipientTotal"), out<&R::page>("page"), out<&R::page_size>("pageSize"))

}  // namespace lumapost::campaigns
