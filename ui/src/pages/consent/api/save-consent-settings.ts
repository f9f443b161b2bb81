import { send } from '@/generated/commandTable';
import type { UnknownConsentPolicy } from '../types/consent';

/** Stores the workspace's policy for recipients of unknown consent. */
export const saveConsentSettings = (unknownConsentPolicy: UnknownConsentPolicy) =>
  send<unknown>('saveConsentSettings', { unknownConsentPolicy });
