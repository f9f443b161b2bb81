import { send } from '@/generated/commandTable';
import type { SaveOccasionInput } from '../types/occasion';

export const testOccasion = (draft: SaveOccasionInput, contactId: string) =>
  send<unknown>('testOccasion', { draft, contactId, confirmed: true });
