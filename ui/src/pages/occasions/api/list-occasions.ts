import { send } from '@/generated/commandTable';
import type { OccasionRulePage } from '../types/occasion';

export interface OccasionQuery {
  accountId?: string;
  search?: string;
  status?: string;
  occasionType?: string;
  includeArchived: boolean;
  page: number;
  pageSize: number;
}

export const listOccasions = (query: OccasionQuery) => send<OccasionRulePage>('listOccasions', query);
