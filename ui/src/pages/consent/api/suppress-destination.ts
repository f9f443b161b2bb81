import { send } from '@/generated/commandTable';
import type { SuppressDestinationInput } from '../types/consent';

/** Adds a destination to the suppression register. */
export const suppressDestination = (input: SuppressDestinationInput) => send<unknown>('suppressDestination', input);
