import { send } from '@/generated/commandTable';
import type { Note } from '../types/timeline';

/** Moves a note to the retention trash, from which `restoreNote` brings it back. */
export const deleteNote = (id: string, confirmed: boolean) => send<Note>('deleteNote', { id, confirmed });
