import { send } from '@/generated/commandTable';
import type { OccasionPreview, SaveOccasionInput } from '../types/occasion';

/** The draft's recipients over the next 90 days. */
export const previewOccasion = (draft: SaveOccasionInput) => send<OccasionPreview>('previewOccasion', { draft, days: 90 });
