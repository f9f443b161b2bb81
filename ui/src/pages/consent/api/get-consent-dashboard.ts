import { send } from '@/generated/commandTable';
import type { ConsentDashboard } from '../types/consent';

/** The counts, the policy and the first 50 entries of both registers. */
export const getConsentDashboard = (includeRemoved: boolean) =>
  send<ConsentDashboard>('getConsentDashboard', { page: 1, pageSize: 50, includeRemoved });
