import { send } from '@/generated/commandTable';
import type { Note } from '../types/timeline';

/** Pins or unpins a note. */
export const setNotePinned = (id: string, isPinned: boolean) => send<Note>('setNotePinned', { id, isPinned });
