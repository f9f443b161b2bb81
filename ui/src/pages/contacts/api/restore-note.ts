import { send } from '@/generated/commandTable';
import type { Note } from '../types/timeline';

/** Brings a deleted note back from the retention trash. */
export const restoreNote = (id: string) => send<Note>('restoreNote', { id, confirmed: false });
