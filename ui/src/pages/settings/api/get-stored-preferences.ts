// The preferences as stored now, read from the start-up snapshot the back end answers.
import { send } from '@/generated/commandTable';
import type { BootstrapSnapshot, Preferences } from '@/lib/commands/types';

export const getStoredPreferences = async (): Promise<Preferences> =>
  (await send<BootstrapSnapshot>('bootstrapApp')).preferences;
