import { send } from '@/generated/commandTable';
import type { TimelinePage, TimelineQuery } from '../types/timeline';

/** One page of a contact's history, newest first; the cursor reads older events. */
export const listTimeline = (query: TimelineQuery) => send<TimelinePage>('listTimeline', query);
