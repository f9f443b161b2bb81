import { send } from '@/generated/commandTable';
import type { Page, UpcomingOccasion } from '../types/occasion';

export const listUpcomingOccasions = (days: number, accountId: string | null) =>
  send<Page<UpcomingOccasion>>('listUpcomingOccasions', { days, page: 1, pageSize: 50, ...(accountId ? { accountId } : {}) });
