import { send } from '@/generated/commandTable';
import type { OccasionRun, Page } from '../types/occasion';

export const listOccasionRuns = (accountId: string | null) =>
  send<Page<OccasionRun>>('listOccasionRuns', { page: 1, pageSize: 50, ...(accountId ? { accountId } : {}) });
