// The fixed words of the campaign engine: campaign and recipient statuses, attempt outcomes,
// snapshot exclusion reasons, recipient error codes and campaign event types, with the message
// keys under which the user interface shows them. Plain constants; thread-safe.
//
// Campaign lifecycle (the `status` column of `campaigns`), with who makes each move:
//
//   draft ------ finalize, due later ------> scheduled
//   draft ------ finalize, due now --------> running      (finalize under a health pause: paused)
//   scheduled -- the runner at job start --> running
//   running ---- guard, health or pause ---> paused  ---- resume ---> running
//   running ---- run ends -----------------> completed | failed, or scheduled when it recurs
//   running ---- job fails finally --------> failed
//   any active - cancel -------------------> cancelled
//   completed, failed or cancelled -- restart (next run number) --> running
//   (new) ------ draft save or clone ------> draft
//
// Recipient lifecycle (the `status` column of `campaign_recipients`):
//
//   (new) ---> pending ---> sending ---> acknowledged | ambiguous | failed
//              pending ---> excluded           (send-time safety check)
//              sending ---> pending            (authentication, unavailable transport, rate limit)
//              sending ---> ambiguous          (left 'sending' by an interrupted run)
//              any -------> pending            (next run of a recurring campaign, restart)
#pragma once

#include <string>
#include <string_view>

namespace lumapost::campaigns {

// Campaign statuses.
inline constexpr std::string_view kStatusDraft = "draft";
inline constexpr std::string_view kStatusScheduled = "scheduled";
inline constexpr std::string_view kStatusRunning = "running";
inline constexpr std::string_view kStatusPaused = "paused";
inline constexpr std::string_view kStatusCompleted = "completed";
inline constexpr std::string_view kStatusFailed = "failed";
inline constexpr std::string_view kStatusCancelled = "cancelled";
inline constexpr std::string_view kCampaignStatuses[] = {
    kStatusDraft, kStatusScheduled, kStatusRunning, kStatusPaused, kStatusCompleted, kStatusFailed, kStatusCancelled};

// Recipient statuses. The English label of 'ambiguous' is "Unconfirmed".
inline constexpr std::string_view kRecipientPending = "pending";
inline constexpr std::string_view kRecipientSending = "sending";
inline constexpr std::string_view kRecipientAcknowledged = "acknowledged";
inline constexpr std::string_view kRecipientAmbiguous = "ambiguous";
inline constexpr std::string_view kRecipientFailed = "failed";
inline constexpr std::string_view kRecipientExcluded = "excluded";
inline constexpr std::string_view kRecipientStatuses[] = {kRecipientPending,      kRecipientSending,
                                                          kRecipientAcknowledged, kRecipientAmbiguous,
                                                          kRecipientFailed,       kRecipientExcluded};

// Attempt outcomes (`campaign_attempts.outcome`). 'started' stays when the process ends mid-send.
inline constexpr std::string_view kAttemptStarted = "started";
inline constexpr std::string_view kAttemptAcknowledged = "acknowledged";
inline constexpr std::string_view kAttemptAmbiguous = "ambiguous";
inline constexpr std::string_view kAttemptFailed = "failed";

// Reasons of `campaign_snapshot_exclusions`. The classification's seventh reason,
// 'variant_unassigned', blocks finalisation instead and is refused by the table.
inline constexpr std::string_view kExclusionInvalid = "invalid";
inline constexpr std::string_view kExclusionDuplicate = "duplicate";
inline constexpr std::string_view kExclusionSuppressed = "suppressed";
inline constexpr std::string_view kExclusionOptedOut = "opted_out";
inline constexpr std::string_view kExclusionUnknownConsent = "unknown_consent";
inline constexpr std::string_view kExclusionMissingValue = "missing_value";
inline constexpr std::string_view kExclusionReasons[] = {kExclusionInvalid,        kExclusionDuplicate,
                                                         kExclusionSuppressed,     kExclusionOptedOut,
                                                         kExclusionUnknownConsent, kExclusionMissingValue};

// Recipient error codes (`campaign_recipients.last_error_code`). The send-time safety check
// writes the exclusion reasons 'suppressed', 'opted_out' and 'unknown_consent' as codes too; the
// runner also writes the transport's permanent detail codes.
inline constexpr std::string_view kErrorTransportAmbiguous = "TRANSPORT_AMBIGUOUS";          // ambiguous
inline constexpr std::string_view kErrorInterruptedAmbiguous = "INTERRUPTED_AMBIGUOUS";      // ambiguous
inline constexpr std::string_view kErrorAuthenticationRequired = "AUTHENTICATION_REQUIRED";  // pending
inline constexpr std::string_view kErrorTransportUnavailable = "TRANSPORT_UNAVAILABLE";      // pending
inline constexpr std::string_view kErrorRateLimited = "RATE_LIMITED";                        // pending
inline constexpr std::string_view kErrorSendFailed = "SEND_FAILED";                          // failed
inline constexpr std::string_view kErrorMetaTemplateParametersInvalid = "META_TEMPLATE_PARAMETERS_INVALID";  // failed

// Event types of `campaign_events`; the control actions write "campaign." and the action name.
inline constexpr std::string_view kEventFinalized = "campaign.finalized";
inline constexpr std::string_view kEventPause = "campaign.pause";
inline constexpr std::string_view kEventResume = "campaign.resume";
inline constexpr std::string_view kEventCancel = "campaign.cancel";
inline constexpr std::string_view kEventRestart = "campaign.restart";
inline constexpr std::string_view kEventGuardPaused = "campaign.guard_paused";
inline constexpr std::string_view kEventSendingHealthPaused = "campaign.sending_health_paused";
inline constexpr std::string_view kEventAudienceRefreshed = "campaign.audience_refreshed";

// Audit event types of the campaign audit writer's callers (beside the event types above that
// the control actions, finalisation and the audience refresh also pass to it).
inline constexpr std::string_view kAuditDraftSaved = "campaign.draft_saved";
inline constexpr std::string_view kAuditRecipientRemoved = "campaign.recipient_removed";

// Message-key prefixes; a key is the prefix followed by the word, e.g. "campaigns.status.draft".
inline constexpr std::string_view kStatusKeyPrefix = "campaigns.status.";
inline constexpr std::string_view kRecipientStatusKeyPrefix = "campaigns.recipientStatus.";
inline constexpr std::string_view kExclusionKeyPrefix = "campaigns.exclusion.";

inline std::string campaign_status_message_key(std::string_view status) {
  return std::string(kStatusKeyPrefix).append(status);
}
inline std::string recipient_status_message_key(std::string_view status) {
  return std::string(kRecipientStatusKeyPrefix).append(status);
}
inline std::string exclusion_reason_message_key(std::string_view reason) {
  return std::string(kExclusionKeyPrefix).append(reason);
}

}  // namespace lumapost::campaigns
