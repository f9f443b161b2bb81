// The message keys of stored values; anything unexpected reads as the catch-all of its kind.

export const stateKey = (state: string) =>
  state === 'opted_in' ? 'consent.state.optedIn' : state === 'opted_out' ? 'consent.state.optedOut' : 'consent.state.unknown';

export const reasonKey = (reason: string) =>
  reason === 'opt_out' ? 'consent.reason.optOut' : reason === 'hard_failure' ? 'consent.reason.hardFailure' : 'consent.reason.doNotContact';

const sourceKeys: Record<string, string> = {
  customer_request: 'consent.source.customerRequest',
  import: 'consent.source.import',
  contact_form: 'consent.source.contactForm',
  inbound_keyword: 'consent.source.inboundKeyword',
  transport_failure: 'consent.source.transportFailure',
};

export const sourceKey = (source: string) => sourceKeys[source] ?? 'consent.source.manual';
