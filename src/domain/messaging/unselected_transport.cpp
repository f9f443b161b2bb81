/*
 * Implements the transport that no account can use: connect, disconnect, reconnect and send each
 * fail with the same transport-unavailable error. credential_status reports not configured, with a
 * fixed reason code and whatever the account.
 */
#include "domain/messaging/unselected_transport.h"

namespace lumapost {
namespace {

AppError not_selected() {
  return AppError::transport_unavailable("a production WhatsApp transport has not been selected");
}

}  // namespace

Result<ConnectionOutcome> UnselectedTransport::connect(std::string_view) { return fail(not_selected()); }
Result<ConnectionOutcome> UnselectedTransport::disconnect(std::string_view) { return fail(not_selected()); }
Result<ConnectionOutcome> UnselectedTransport::reconnect(std::string_view) { return fail(not_selected()); }

CredentialStatus UnselectedTransport::credential_status(std::string_view) {
  // Returned as a plain value, so a status query on this transport cannot itself fail.
  return CredentialStatus{false, "unconfigured", "TRANSPORT_NOT_SELECTED"};
}

Result<OutboundSendReceipt> UnselectedTransport::send_text(const OutboundTextMessage&) { return fail(not_selected()); }

}  // namespace lumapost
