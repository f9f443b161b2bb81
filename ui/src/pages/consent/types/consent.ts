// The records of the consent commands, as the back end writes them, and the options the forms offer.

export const policies = ['exclude', 'warn', 'block'] as const;
export type UnknownConsentPolicy = (typeof policies)[number];
export const recordStates = ['opted_in', 'opted_out', 'unknown'] as const;
export type ConsentStateValue = (typeof recordStates)[number];
export const recordSources = ['customer_request', 'manual', 'import', 'contact_form'] as const;
export type RecordSource = (typeof recordSources)[number];
export const suppressReasons = ['do_not_contact', 'opt_out', 'hard_failure'] as const;
export type SuppressReason = (typeof suppressReasons)[number];

export interface ConsentRecordRow {
  id: string;
  contactName: string | null;
  normalizedDestination: string;
  state: string;
  source: string;
  recordedAt: number;
}

export interface SuppressionRow {
  id: string;
  contactName: string | null;
  normalizedDestination: string;
  reason: string;
  updatedAt: number;
  removedAt: number | null;
  reversalCount: number;
}

export interface ConsentDashboard {
  settings: { unknownConsentPolicy: UnknownConsentPolicy };
  summary: { optedIn: number; unknown: number; optedOut: number; activeSuppressions: number };
  consentRecords: ConsentRecordRow[];
  suppressions: SuppressionRow[];
  totalConsentRecords: number;
}

export interface ConsentContact {
  id: string;
  displayName: string;
  phone: string | null;
}

export interface RecordConsentInput {
  accountId: string;
  contactId?: string;
  destination: string;
  state: ConsentStateValue;
  source: RecordSource;
  notes?: string;
  provenance?: string;
}

export interface SuppressDestinationInput {
  accountId: string;
  contactId?: string;
  destination: string;
  reason: SuppressReason;
  source: 'manual';
}
