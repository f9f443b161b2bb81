// Saves the page's edits on top of the preferences as stored now, not as they were when the page
// opened: members changed elsewhere meanwhile (the top bar's theme, the consent policy) are kept.
import { commandClient } from '@/lib/commands/client';
import type { Preferences } from '@/lib/commands/types';

export type PreferenceEdits = Partial<Preferences>;

export async function saveEditedPreferences(
  edits: PreferenceEdits,
  save: (preferences: Preferences) => Promise<void>,
): Promise<void> {
  const { preferences: stored } = await commandClient.bootstrap();
  await save({ ...stored, ...edits });
}
