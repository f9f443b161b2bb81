import { send } from '@/generated/commandTable';
import type { Note, UpdateNoteInput } from '../types/timeline';

/** Replaces a note's type and body. */
export const updateNote = (input: UpdateNoteInput) => send<Note>('updateNote', input);
