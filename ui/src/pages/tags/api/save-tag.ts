import { send } from '@/generated/commandTable';
import type { SaveTagInput, Tag } from '../types/tag';

/** Creates a tag, or edits the one whose id is given. */
export const saveTag = (input: SaveTagInput) => send<Tag>('saveTag', input);
