import { send } from '@/generated/commandTable';
import type { RecordConsentInput } from '../types/consent';

/** Appends a consent record; earlier records stay as they are. */
export const recordConsent = (input: RecordConsentInput) => send<unknown>('recordConsent', input);
