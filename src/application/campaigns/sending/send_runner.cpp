#include "application/campaigns/sending/send_runner.h"

#include <array>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <variant>

#include "application/app_state.h"
#include "application/campaigns/run_completion.h"
#include "application/campaigns/sending/meta_send_values.h"
#include "application/campaigns/sending/send_steps.h"
#include "application/consent/messaging_failure.h"
#include "application/notifications/campaign_notifications.h"
#include "application/sending_health/sending_health.h"
#include "application/templates/meta_config_reader.h"
#include "domain/messaging/messaging_transport.h"
#include "infrastructure/database/bulk_write.h"
#include "infrastructure/testing/crash_points.h"

namespace lumapost::campaigns {
namespace {

static constexpr char kMarkRunningSql[] =
    "UPDATE campaigns SET status = 'running', started_at = coalesce(started_at, ?1), next_restart_at = NULL, "
    "updated_at = ?1 WHERE id = ?2 AND status = 'scheduled'";
static constexpr char kSettleInterruptedSql[] =
    "UPDATE campaign_recipients SET status = 'ambiguous', last_error_code = 'INTERRUPTED_AMBIGUOUS', "
    "final_checked_at = ? WHERE campaign_id = ? AND status = 'sending'";
static constexpr char kSendContextSql[] =
    "SELECT c.account_id, a.transport_type, a.connection_state, c.attachment_id, r.kind, r.original_filename, "
    "r.mime_type, r.byte_size, r.safe_relative_path, c.delivery_mode, c.meta_template_name, "
    "c.meta_template_language, c.message_body, c.meta_template_config_json "
    "FROM campaigns c JOIN messaging_accounts a ON a.id = c.account_id "
    "LEFT JOIN reusable_attachments r ON r.id = c.attachment_id WHERE c.id = ?";

constexpr std::string_view kMetaTemplateMode = "meta_template";

JobOutcome failed(bool retryable, const char* code, const char* detail) {
  return JobOutcome::failed(JobFailure{retryable, code, detail});
}

struct SendContext {
  std::string account_id;
  std::string transport_type;
  std::string connection_state;
  std::optional<MessagingAttachment> attachment;
  std::string delivery_mode;
  std::optional<std::string> template_name;
  std::optional<std::string> template_language;
  std::string message_body;
  std::optional<std::string> meta_config_json;
};

// One UPDATE of the campaign's start bound with (now, campaign id).
Status update_at_start(Database& database, const Clock& clock, const char* sql, std::string_view campaign_id) {
  const std::int64_t now = clock.now_ms();
  auto db = database.lock();
  LP_TRY(auto update, db->prepare_cached(sql));
  update->bind(1, now).bind(2, campaign_id);
  return update->run();
}

Result<SendContext> read_send_context(Database& database, std::string_view campaign_id) {
  auto db = database.lock();
  LP_TRY(auto row, db->prepare_cached(kSendContextSql));
  row->bind(1, campaign_id);
  LP_TRY(bool found, row->step());
  if (!found) return fail(AppError::not_found());
  SendContext context;
  LP_TRY(context.account_id, row->strict_text(0));
  LP_TRY(context.transport_type, row->strict_text(1));
  LP_TRY(context.connection_state, row->strict_text(2));
  LP_TRY(auto attachment_id, row->strict_optional_text(3));
  if (attachment_id && !row->is_null(4)) {
    MessagingAttachment attachment;
    attachment.id = *attachment_id;
    LP_TRY(attachment.kind, row->strict_text(4));
    LP_TRY(attachment.original_file_name, row->strict_text(5));
    LP_TRY(attachment.mime_type, row->strict_text(6));
    LP_TRY(attachment.byte_size, row->strict_int64(7));
    LP_TRY(attachment.stored_relative_path, row->strict_text(8));
    context.attachment = std::move(attachment);
  }
  LP_TRY(context.delivery_mode, row->strict_text(9));
  LP_TRY(context.template_name, row->strict_optional_text(10));
  LP_TRY(context.template_language, row->strict_optional_text(11));
  LP_TRY(auto body, row->strict_optional_text(12));
  context.message_body = body.value_or("");
  LP_TRY(context.meta_config_json, row->strict_optional_text(13));
  return context;
}

// Sending health after an unsuccessful send: true when the run must pause. A failed check does
// not stop the run.
bool health_says_pause(AppState& state, std::string_view account_id) {
  auto assessment = enforce_account_sending_health(state, account_id);
  return assessment && sending_health_action_rank(assessment->effective_action) >= 2;
}

// Everything one job run needs that is read once.
struct RunSetup {
  std::string campaign_id;
  SendContext context;
  std::shared_ptr<MessagingTransport> transport;
  // Opened on `transport` for this run, so that what each send would read again is read once.
  std::unique_ptr<CampaignSendSession> session;
  templates::MetaTemplateConfig meta_config;
};

// Job start; an outcome when the run ends before the first recipient.
std::variant<RunSetup, JobOutcome> start_run(AppState& state, std::string_view payload_json) {
  auto campaign_id = read_campaign_send_payload(payload_json);
  if (!campaign_id) return failed(false, "INVALID_JOB_PAYLOAD", "The campaign job payload is invalid.");
  Database& database = *state.db;
  const Clock& clock = *state.clock;
  if (!update_at_start(database, clock, kMarkRunningSql, *campaign_id)) {
    return failed(true, "CAMPAIGN_START_CHECKPOINT_FAILED", "The scheduled campaign could not be marked as running.");
  }
  record_and_deliver_campaign_notification(state, *campaign_id, clock.now_ms());
  // A recipient an interrupted run left 'sending' may have gone out: never send it again.
  if (!update_at_start(database, clock, kSettleInterruptedSql, *campaign_id)) {
    return failed(true, "CAMPAIGN_RECOVERY_FAILED", "Interrupted recipients could not be recovered safely.");
  }
  auto context = read_send_context(database, *campaign_id);
  if (!context) return failed(false, "CAMPAIGN_NOT_FOUND", "The campaign no longer exists.");
  if (context->connection_state != "connected") {
    guard_pause_campaign(*database.lock(), clock, *campaign_id, "CAMPAIGN_CONNECTION_LOST");
    return JobOutcome::paused();
  }
  auto health = enforce_account_sending_health(state, context->account_id);
  if (!health) {
    return failed(true, "SENDING_HEALTH_UNAVAILABLE", "The local sending-health policy could not be evaluated.");
  }
  if (sending_health_action_rank(health->effective_action) >= 2) return JobOutcome::paused();
  const auto transport = state.transports.find(context->transport_type);
  if (transport == state.transports.end() || !transport->second) {
    return failed(true, "TRANSPORT_UNAVAILABLE", "The campaign transport adapter is unavailable.");
  }
  RunSetup setup{std::move(*campaign_id), std::move(*context), transport->second,
                 transport->second->open_campaign_send_session(), templates::default_campaign_meta_config()};
  if (setup.context.delivery_mode == kMetaTemplateMode) {
    auto config = templates::parse_meta_template_config_json(setup.context.meta_config_json.value_or("{}"));
    if (!config) {
      return failed(false, "META_TEMPLATE_CONFIGURATION_INVALID",
                    "The Meta template parameter configuration is invalid.");
    }
    setup.meta_config = std::move(*config);
  }
  return setup;
}

// No recipient is pending: close the run.
JobOutcome complete_run(AppState& state, std::string_view campaign_id) {
  std::optional<RunCompletion> completion;
  {
    auto db = state.db->lock();
    auto finished = finish_campaign_run(*db, *state.clock, campaign_id);
    if (finished) completion = std::move(*finished);
  }
  if (!completion) {
    return failed(true, "CAMPAIGN_REPORT_CHECKPOINT_FAILED",
                  "The campaign completed, but its report checkpoint could not be saved.");
  }
  if (completion->stop_request == RunStopRequest::kCancel) return JobOutcome::cancelled();
  if (completion->stop_request == RunStopRequest::kPause) return JobOutcome::paused();
  if (completion->notification) {
    const std::array<AppNotification, 1> shown{*completion->notification};
    deliver_campaign_notifications(state, shown);
  }
  if (completion->next_run_at) return JobOutcome::rescheduled(*completion->next_run_at);
  return JobOutcome::completed();
}

OutboundCampaignMessage build_message(const RunSetup& setup, const PendingRecipient& recipient,
                                      const RecipientAttempt& attempt, MetaTemplateSendValues values) {
  OutboundCampaignMessage message;
  message.account_id = setup.context.account_id;
  message.destination = recipient.destination;
  message.body = recipient.rendered_body;
  message.delivery_mode = setup.context.delivery_mode;
  message.template_name = setup.context.template_name;
  message.template_language = setup.context.template_language;
  message.template_header = std::move(values.header);
  message.template_body_parameters = std::move(values.body_parameters);
  message.template_buttons = std::move(values.buttons);
  message.attachment = setup.context.attachment;
  message.idempotency_key = attempt.idempotency_key;
  return message;
}

// Stores the transport's answer and, when the run goes on, the job's progress `next`; an outcome
// when it ends the run. An acceptance is left in `held`, for the next step to store.
std::optional<JobOutcome> store_answer(AppState& state, const RunSetup& setup, const PendingRecipient& recipient,
                                       const RecipientAttempt& attempt, const Result<OutboundSendReceipt>& answer,
                                       JobProgress next, std::optional<SendResult>& held) {
  Database& database = *state.db;
  const Clock& clock = *state.clock;
  const std::string_view account_id = setup.context.account_id;
  if (answer) {
    // The common case: the answer and the progress wait for the next recipient's attempt, whose
    // durable commit stores them too (or for a commit of their own when the run ends instead).
    held = SendResult{recipient.id, attempt.id, answer->ambiguous, answer->external_message_id, next};
    return std::nullopt;
  }
  const AppError& error = answer.error();
  switch (error.kind()) {
    case ErrorKind::kTransportUnavailable: {
      if (!is_permanent_recipient_failure(error.detail())) {
        {
          auto db = database.lock();
          record_send_failure(*db, recipient.id, attempt.id, "TRANSPORT_UNAVAILABLE");
          guard_pause_campaign(*db, clock, setup.campaign_id, "TRANSPORT_UNAVAILABLE");
        }
        return JobOutcome::paused();
      }
      record_send_failure(*database.lock(), recipient.id, attempt.id, error.detail());
      std::optional<std::string_view> contact_id;
      if (recipient.contact_id) contact_id = *recipient.contact_id;
      (void)consent::record_messaging_failure(
          database, clock, {account_id, contact_id, recipient.destination, error.detail(), attempt.id});
      break;
    }
    case ErrorKind::kAuthenticationRequired: {
      auto db = database.lock();
      record_send_failure(*db, recipient.id, attempt.id, "AUTHENTICATION_REQUIRED");
      guard_pause_campaign(*db, clock, setup.campaign_id, "AUTHENTICATION_REQUIRED");
      return JobOutcome::paused();
    }
    case ErrorKind::kNetwork:
      if (!record_send_result(*database.lock(), clock, recipient.id, attempt.id, true, std::nullopt)) {
        return failed(true, "CAMPAIGN_CHECKPOINT_FAILED", "The ambiguous transport result could not be saved.");
      }
      break;
    case ErrorKind::kRateLimited:
      record_send_failure(*database.lock(), recipient.id, attempt.id, "RATE_LIMITED");
      return failed(true, "RATE_LIMITED", "The transport is temporarily rate limited.");
    default:
      record_send_failure(*database.lock(), recipient.id, attempt.id, "SEND_FAILED");
      break;
  }
  if (health_says_pause(state, account_id)) return JobOutcome::paused();
  checkpoint_campaign_progress(*database.lock(), clock, next);
  return std::nullopt;
}

// A recipient to send, its attempt committed.
struct ReadySend {
  PendingRecipient recipient;
  RecipientAttempt attempt;
};
struct NothingPending {};
struct RecipientExcluded {};
using NextStep = std::variant<ReadySend, RecipientExcluded, NothingPending, JobOutcome>;

// What the reads before a recipient decided: send it, exclude it, or end the run.
struct SendNext {
  PendingRecipient recipient;
};
struct ExcludeNext {
  std::string recipient_id;
  std::string reason;
};
using Decision = std::variant<SendNext, ExcludeNext, NothingPending, JobOutcome>;

Decision decide_next_recipient(db::Connection& db, const RunSetup& setup, std::string_view job_id) {
  auto requests = read_job_requests(db, job_id);
  if (!requests) return failed(true, "QUEUE_STATE_UNAVAILABLE", "Campaign controls could not be read.");
  if (requests->cancel) return JobOutcome::cancelled();
  if (requests->pause) return JobOutcome::paused();

  auto pending = read_next_pending_recipient(db, setup.campaign_id, setup.context.account_id);
  if (!pending) return failed(true, "CAMPAIGN_RECIPIENT_READ_FAILED", "The next recipient could not be read.");
  if (!*pending) return NothingPending{};
  auto reason = send_time_exclusion(**pending);
  if (!reason) {
    return failed(true, "CAMPAIGN_SAFETY_CHECK_FAILED", "The final recipient safety check could not be completed.");
  }
  if (*reason) return ExcludeNext{std::move((*pending)->id), std::move(**reason)};
  return SendNext{std::move(**pending)};
}

JobOutcome answer_not_saved() {
  return failed(true, "CAMPAIGN_CHECKPOINT_FAILED", "The transport result could not be saved.");
}
JobOutcome attempt_not_saved() {
  return failed(true, "CAMPAIGN_CHECKPOINT_FAILED", "The send checkpoint could not be saved.");
}

// Under one hold of the lock: the job's requests, the next recipient with its send-time check,
// then its exclusion (with the progress `next`) or its durable attempt. Nothing can change the
// recipient between the check and the attempt. The acceptance `held` from the recipient before
// is stored first: with the attempt, in its commit; else on its own.
NextStep take_next_recipient(db::Connection& db, const Clock& clock, const RunSetup& setup, JobProgress next,
                             std::optional<SendResult>& held) {
  Decision decision = decide_next_recipient(db, setup, next.job_id);
  if (auto* send = std::get_if<SendNext>(&decision)) {
    if (!held) {
      auto attempt = begin_recipient_attempt(db, clock, send->recipient.id);
      if (!attempt) return attempt_not_saved();
      return ReadySend{std::move(send->recipient), std::move(*attempt)};
    }
    AttemptAfterAnswer begun = begin_recipient_attempt_after(db, clock, send->recipient.id, *held);
    held.reset();
    if (!begun.answer) return answer_not_saved();
    if (!begun.attempt) return attempt_not_saved();
    return ReadySend{std::move(send->recipient), std::move(*begun.attempt)};
  }
  if (held) {
    const Status stored = record_send_result(db, clock, *held);
    held.reset();
    if (!stored) return answer_not_saved();
  }
  if (auto* exclude = std::get_if<ExcludeNext>(&decision)) {
    if (!exclude_recipient_at_send(db, clock, exclude->recipient_id, exclude->reason, next)) {
      return failed(true, "CAMPAIGN_CHECKPOINT_FAILED", "A recipient exclusion could not be saved.");
    }
    return RecipientExcluded{};
  }
  if (std::holds_alternative<NothingPending>(decision)) return NothingPending{};
  return std::get<JobOutcome>(std::move(decision));
}

}  // namespace

CampaignRunOutcome run_campaign_send_job(AppState& state, std::string_view job_id, std::string_view payload_json) {
  auto started = start_run(state, payload_json);
  if (auto* outcome = std::get_if<JobOutcome>(&started)) return *outcome;
  const RunSetup& setup = std::get<RunSetup>(started);
  Database& database = *state.db;
  const Clock& clock = *state.clock;
  // A recipient's commit dirties some 20 pages, so at the usual spacing every 50th recipient
  // would pay a checkpoint with three syncs of its own. Spaced, a run checkpoints about a tenth as
  // often; durability is unchanged. Without it (the setting failed) the run only goes slower.
  auto spaced = db::BulkWriteCheckpoints::begin(database);
  ignore_error(spaced, "spaced checkpoints only make the run faster");

  // The progress value is counted once and kept up as recipients settle, so that a checkpoint
  // costs the same at the last recipient as at the first.
  auto settled = count_settled_recipients(*database.lock(), job_id);
  if (!settled) return failed(true, "CAMPAIGN_RECIPIENT_READ_FAILED", "The next recipient could not be read.");
  std::int64_t progress = *settled;
  std::optional<SendResult> held;

  for (;;) {
    const JobProgress next{job_id, progress + 1};
    NextStep step = take_next_recipient(*database.lock(), clock, setup, next, held);
    if (auto* outcome = std::get_if<JobOutcome>(&step)) return *outcome;
    if (std::holds_alternative<NothingPending>(step)) return complete_run(state, setup.campaign_id);
    if (std::holds_alternative<RecipientExcluded>(step)) {
      ++progress;
      continue;
    }
    const auto& [recipient, attempt] = std::get<ReadySend>(step);

    auto values = prepare_meta_template_parameters(setup.meta_config, setup.context.message_body,
                                                   recipient.resolved_variables_json);
    if (!values) {
      record_send_failure(*database.lock(), recipient.id, attempt.id, "META_TEMPLATE_PARAMETERS_INVALID");
      return failed(false, "META_TEMPLATE_PARAMETERS_INVALID", "The Meta template parameters could not be prepared.");
    }

    const OutboundCampaignMessage message = build_message(setup, recipient, attempt, std::move(*values));
    const Result<OutboundSendReceipt> answer = setup.session->send(message);
    pass_crash_point(kCrashAfterTransportAnswer);

    if (auto outcome = store_answer(state, setup, recipient, attempt, answer, next, held)) return *outcome;
    // Every answer that lets the run go on settles the recipient (a failed or ambiguous one
    // included); the pending ones end the run above.
    ++progress;
  }
}

}  // namespace lumapost::campaigns
