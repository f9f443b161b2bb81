import { send } from '@/generated/commandTable';
import type { CreateNoteInput, Note } from '../types/timeline';

/** Writes a new note; the body is sent as typed. */
export const createNote = (input: CreateNoteInput) => send<Note>('createNote', input);
