import { send } from '@/generated/commandTable';
import type { TagPage, TagQuery } from '../types/tag';

/** One page of tags whose name contains the search. */
export const listTags = (query: TagQuery) => send<TagPage>('listTags', query);
