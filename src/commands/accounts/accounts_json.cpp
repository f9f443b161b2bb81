/*
 * Defines the JSON writers of the account results. Each LP_RECORD_WRITER pairs record members with
 * their keys through out<&R::member>("key"), the key being the member's name in camelCase. Seven
 * writers match the write_json declarations in the header. The three marked static have internal
 * linkage and no declaration there, so only writers in this file can use them; their comment ties
 * them to parts of the diagnostics and the sending-health assessment.
 */
#include "commands/accounts/accounts_json.h"

#include "infrastructure/json/field_writer.h"

namespace lumapost {

// Nine capability members, each under its camelCase key, so supports_group_messages is written as
// supportsGroupMessages. Renaming a key here changes the JSON of every result that carries these
// capabilities. The header promises members in declared order, so a new member goes into this list
// at the position its record declares it.
LP_RECORD_WRITER(TransportCapabilities, out<&R::supports_text>("supportsText"),
                 out<&R::supports_images>("supportsImages"), out<&R::supports_video>("supportsVideo"),
                 out<&R::supports_documents>("supportsDocuments"), out<&R::supports_voice>("supportsVoice"),
                 out<&R::supports_group_messages>("supportsGroupMessages"),
                 out<&R::supports_background_receive>("supportsBackgroundReceive"),
                 out<&R::supports_read_actions>("supportsReadActions"),
                 out<&R::supports_profile_lookup>("supportsProfileLookup"))

LP_RECORD_WRITER(MetaCloudAccountSettings, out<&R::waba_id>("wabaId"), out<&R::phone_number_id>("phoneNumberId"),
                 out<&R::graph_api_version>("graphApiVersion"))

LP_RECORD_WRITER(MessagingAccount, out<&R::id>("id"), out<&R::display_name>("displayName"),
                 out<&R::transport_type>("transportType"), out<&R::identity_display>("identityDisplay"),
                 out<&R::connection_state>("connectionState"), out<&R::last_connected_at>("lastConnectedAt"),
                 out<&R::last_error_code>("lastErrorCode"), out<&R::adapter_available>("adapterAvailable"),
                 out<&R::capabilities>("capabilities"), out<&R::meta_cloud>("metaCloud"))

LP_RECORD_WRITER(AccountConnectionEvent, out<&R::state>("state"), out<&R::error_code>("errorCode"),
                 out<&R::occurred_at>("occurredAt"))

// Parts of the diagnostics and the health assessment, written only inside them.
static LP_RECORD_WRITER(CredentialStatus, out<&R::adapter_available>("adapterAvailable"), out<&R::status>("status"),
                        out<&R::detail_code>("detailCode"))

static LP_RECORD_WRITER(SendingHealthMetrics, out<&R::attempts>("attempts"), out<&R::failures>("failures"),
                        out<&R::ambiguous>("ambiguous"), out<&R::failure_rate_percent>("failureRatePercent"),
                        out<&R::replies>("replies"), out<&R::opt_outs>("optOuts"),
                        out<&R::unknown_consent>("unknownConsent"), out<&R::queue_pending>("queuePending"),
                        out<&R::queue_running>("queueRunning"), out<&R::queue_paused>("queuePaused"))

static LP_RECORD_WRITER(SendingHealthSettings, out<&R::window_hours>("windowHours"),
                        out<&R::minimum_attempts>("minimumAttempts"),
                        out<&R::warning_failure_rate_percent>("warningFailureRatePercent"),
                        out<&R::trigger_failure_rate_percent>("triggerFailureRatePercent"),
                        out<&R::failure_action>("failureAction"), out<&R::auth_expiry_action>("authExpiryAction"))

LP_RECORD_WRITER(AccountDiagnostics, out<&R::account>("account"), out<&R::adapter>("adapter"),
                 out<&R::recent_events>("recentEvents"))

LP_RECORD_WRITER(SendingHealthAssessment, out<&R::account_id>("accountId"), out<&R::assessed_at>("assessedAt"),
                 out<&R::level>("level"), out<&R::local_heuristic_score>("localHeuristicScore"),
                 out<&R::effective_action>("effectiveAction"), out<&R::reasons>("reasons"),
                 out<&R::metrics>("metrics"), out<&R::settings>("settings"))

LP_RECORD_WRITER(AccountContext, out<&R::active_account_id>("activeAccountId"), out<&R::account_scope>("accountScope"))

}  // namespace lumapost
