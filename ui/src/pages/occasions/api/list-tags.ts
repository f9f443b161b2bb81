import { send } from '@/generated/commandTable';
import type { OccasionTag, Page } from '../types/occasion';

/** The first 50 tags that are not archived. */
export const listTags = () => send<Page<OccasionTag>>('listTags', { page: 1, pageSize: 50, includeArchived: false });
