import { send } from '@/generated/commandTable';
import type { RuleAction } from '../types/occasion';

/** Only a delete is sent confirmed: the page asks before it. */
export const controlOccasion = (id: string, action: RuleAction) =>
  send<unknown>('controlOccasion', { id, action, confirmed: action === 'delete' });
