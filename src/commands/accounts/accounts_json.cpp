#include "commands/accounts/accounts_json.h"

namespace lumapost {

void write_json(json::JsonWriter& w, const TransportCapabilities& c) {
  w.begin_object()
      .key("supportsText").value(c.supports_text)
      .key("supportsImages").value(c.supports_images)
      .key("supportsVideo").value(c.supports_video)
      .key("supportsDocuments").value(c.supports_documents)
      .key("supportsVoice").value(c.supports_voice)
      .key("supportsGroupMessages").value(c.supports_group_messages)
      .key("supportsBackgroundReceive").value(c.supports_background_receive)
      .key("supportsReadActions").value(c.supports_read_actions)
      .key("supportsProfileLookup").value(c.supports_profile_lookup)
      .end_object();
}

void write_json(json::JsonWriter& w, const MetaCloudAccountSettings& m) {
  w.begin_object()
      .key("wabaId").value(m.waba_id)
      .key("phoneNumberId").value(m.phone_number_id)
      .key("graphApiVersion").value(m.graph_api_version)
      .end_object();
}

void write_json(json::JsonWriter& w, const MessagingAccount& a) {
  w.begin_object()
      .key("id").value(a.id)
      .key("displayName").value(a.display_name)
      .key("transportType").value(a.transport_type)
      .key("identityDisplay").value(a.identity_display)
      .key("connectionState").value(a.connection_state)
      .key("lastConnectedAt").value(a.last_connected_at)
      .key("lastErrorCode").value(a.last_error_code)
      .key("adapterAvailable").value(a.adapter_available)
      .key("capabilities");
  write_json(w, a.capabilities);
  w.key("metaCloud");
  write_json(w, a.meta_cloud);
  w.end_object();
}

void write_json(json::JsonWriter& w, const AccountConnectionEvent& e) {
  w.begin_object()
      .key("state").value(e.state)
      .key("errorCode").value(e.error_code)
      .key("occurredAt").value(e.occurred_at)
      .end_object();
}

void write_json(json::JsonWriter& w, const AccountDiagnostics& d) {
  w.begin_object().key("account");
  write_json(w, d.account);
  w.key("adapter")
      .begin_object()
      .key("adapterAvailable").value(d.adapter.adapter_available)
      .key("status").value(d.adapter.status)
      .key("detailCode").value(d.adapter.detail_code)
      .end_object()
      .key("recentEvents");
  write_json(w, d.recent_events);
  w.end_object();
}

void write_json(json::JsonWriter& w, const SendingHealthAssessment& a) {
  const SendingHealthMetrics& m = a.metrics;
  const SendingHealthSettings& s = a.settings;
  w.begin_object()
      .key("accountId").value(a.account_id)
      .key("assessedAt").value(a.assessed_at)
      .key("level").value(a.level)
      .key("localHeuristicScore").value(a.local_heuristic_score)
      .key("effectiveAction").value(a.effective_action)
      .key("reasons");
  write_json(w, a.reasons);
  w.key("metrics")
      .begin_object()
      .key("attempts").value(m.attempts)
      .key("failures").value(m.failures)
      .key("ambiguous").value(m.ambiguous)
      .key("failureRatePercent").value(m.failure_rate_percent)
      .key("replies").value(m.replies)
      .key("optOuts").value(m.opt_outs)
      .key("unknownConsent").value(m.unknown_consent)
      .key("queuePending").value(m.queue_pending)
      .key("queueRunning").value(m.queue_running)
      .key("queuePaused").value(m.queue_paused)
      .end_object()
      .key("settings")
      .begin_object()
      .key("windowHours").value(s.window_hours)
      .key("minimumAttempts").value(s.minimum_attempts)
      .key("warningFailureRatePercent").value(s.warning_failure_rate_percent)
      .key("triggerFailureRatePercent").value(s.trigger_failure_rate_percent)
      .key("failureAction").value(s.failure_action)
      .key("authExpiryAction").value(s.auth_expiry_action)
      .end_object()
      .end_object();
}

void write_json(json::JsonWriter& w, const AccountContext& context) {
  w.begin_object()
      .key("activeAccountId").value(context.active_account_id)
      .key("accountScope").value(context.account_scope)
      .end_object();
}

}  // namespace lumapost
