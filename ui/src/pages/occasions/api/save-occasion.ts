import { send } from '@/generated/commandTable';
import type { OccasionRule, SaveOccasionInput } from '../types/occasion';

export const saveOccasion = (input: SaveOccasionInput) => send<OccasionRule>('saveOccasion', input);
