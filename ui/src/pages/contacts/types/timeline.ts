// The records of the timeline and note commands, as the back end writes them.

export const timelineFilters = ['all', 'note', 'crm', 'campaign', 'task', 'consent', 'audit'] as const;
export type TimelineFilter = (typeof timelineFilters)[number];
export type TimelineGroup = Exclude<TimelineFilter, 'all'>;

export const noteTypes = ['general', 'call', 'meeting', 'internal'] as const;
export type NoteType = (typeof noteTypes)[number];

export interface Note {
  id: string;
  entityType: string;
  entityId: string;
  noteType: NoteType;
  body: string;
  isPinned: boolean;
  createdAt: number;
  updatedAt: number;
  deletedAt: number | null;
}

export interface TimelineEvent {
  id: string;
  eventType: string;
  group: TimelineGroup;
  summary: string | null;
  occurredAt: number;
  note: Note | null;
}

export interface TimelinePage {
  data: TimelineEvent[];
  hasMore: boolean;
  nextBeforeOccurredAt: number | null;
  nextBeforeId: string | null;
}

export interface TimelineQuery {
  entityType: string;
  entityId: string;
  filter: TimelineFilter;
  limit: number;
  beforeOccurredAt?: number;
  beforeId?: string;
}

export interface CreateNoteInput {
  entityType: string;
  entityId: string;
  noteType: NoteType;
  body: string;
  isPinned: boolean;
}

export interface UpdateNoteInput {
  id: string;
  noteType: NoteType;
  body: string;
}
