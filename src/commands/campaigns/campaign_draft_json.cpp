/*
 * Builds the draft's field table and JSON writer from the one key list LP_DRAFT_FIELDS, so drafts
 * are read and written under identical keys.
 */
#include "commands/campaigns/campaign_draft_json.h"

#include "application/campaigns/drafts/draft_json.h"
#include "application/templates/meta_config_writer.h"
#include "commands/campaigns/campaigns_json.h"
#include "infrastructure/json/field_writer.h"

namespace lumapost::campaigns {

#define LP_DRAFT_FIELD(member, name) field<&CampaignDraftInput::member>(name)
#define LP_DRAFT_DEFAULTED(member, name) field<&CampaignDraftInput::member>(name, kDefaulted)
// Here metaTemplateConfig is a plain defaulted row decoded by the command-argument reader; the
// finalize table swaps in the set-aside reader.
#define LP_DRAFT_CONFIG(name) field<&CampaignDraftInput::meta_template_config>(name, kDefaulted)
LP_DEFINE_SHORT_RECORD_TABLE_AND_WRITER(CampaignDraftInput, kDraftMinArrayElements,
                                        LP_DRAFT_FIELDS(LP_DRAFT_FIELD, LP_DRAFT_DEFAULTED, LP_DRAFT_CONFIG))
#undef LP_DRAFT_CONFIG
#undef LP_DRAFT_DEFAULTED
#undef LP_DRAFT_FIELD
#undef LP_DRAFT_FIELDS

}  // namespace lumapost::campaigns
