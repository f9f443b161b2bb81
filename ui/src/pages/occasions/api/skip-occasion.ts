import { send } from '@/generated/commandTable';
import type { UpcomingOccasion } from '../types/occasion';

export const skipOccasion = (item: UpcomingOccasion) =>
  send<null>('skipOccasion', { ruleId: item.ruleId, contactId: item.contactId, occurrenceKey: item.occurrenceKey });
