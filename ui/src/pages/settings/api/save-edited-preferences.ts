// Saves the page's edits on top of the preferences as stored now, not as they were when the page
// opened: members changed elsewhere meanwhile (the top bar's theme, the consent policy) are kept.
import type { Preferences } from '@/lib/commands/types';
import { getStoredPreferences } from './get-stored-preferences';

export type PreferenceEdits = Partial<Preferences>;

export async function saveEditedPreferences(
  edits: PreferenceEdits,
  save: (preferences: Preferences) => Promise<void>,
): Promise<void> {
  await save({ ...(await getStoredPreferences()), ...edits });
}
