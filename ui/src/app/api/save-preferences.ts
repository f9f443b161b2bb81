import { send } from '@/generated/commandTable';
import type { Preferences } from '@/lib/commands/types';

/** Stores the whole preference record and answers it as stored. */
export const savePreferences = (preferences: Preferences) => send<Preferences>('savePreferences', preferences);
