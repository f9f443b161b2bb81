import { send } from '@/generated/commandTable';
import type { SaveOccasionInput } from '../types/occasion';

export const getOccasion = (id: string) => send<SaveOccasionInput>('getOccasion', { id });
