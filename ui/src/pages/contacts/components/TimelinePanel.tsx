// A contact's history, newest first, with the note composer, the group filter, older pages on
// request and the note actions with undo. Each first-page load starts a new generation: an answer
// of an older generation, or one arriving after the dialog closed, is dropped.
import { Button, Group, Stack, Text } from '@mantine/core';
import { useEffect, useRef, useState } from 'react';
import { ErrorAlert } from '@/components/ErrorAlert';
import { messageKeyText } from '@/lib/errorDisplay';
import { createNote } from '../api/create-note';
import { deleteNote } from '../api/delete-note';
import { listTimeline } from '../api/list-timeline';
import { restoreNote } from '../api/restore-note';
import { setNotePinned } from '../api/set-note-pinned';
import { updateNote } from '../api/update-note';
import { useContactText } from '../hooks/useContactText';
import { timelineFilters, type Note, type TimelineEvent, type TimelineFilter, type TimelinePage } from '../types/timeline';
import { NoteComposer, type ComposerValues } from './NoteComposer';
import { TimelineEventRow } from './TimelineEventRow';

export const TIMELINE_PAGE_SIZE = 30;

type Cursor = { beforeOccurredAt: number; beforeId: string };

const cursorOf = (page: TimelinePage): Cursor | null =>
  page.nextBeforeOccurredAt !== null && page.nextBeforeId !== null
    ? { beforeOccurredAt: page.nextBeforeOccurredAt, beforeId: page.nextBeforeId }
    : null;

const emptyComposer: ComposerValues = { body: '', noteType: 'general', isPinned: false };

export function TimelinePanel({ entityType, entityId }: { entityType: string; entityId: string }) {
  const { t } = useContactText();
  const [filter, setFilter] = useState<TimelineFilter>('all');
  const [events, setEvents] = useState<TimelineEvent[]>([]);
  const [hasMore, setHasMore] = useState(false);
  const [cursor, setCursor] = useState<Cursor | null>(null);
  const [loading, setLoading] = useState(true);
  const [busy, setBusy] = useState(false);
  const [error, setError] = useState('');
  const [reloads, setReloads] = useState(0);
  const [composer, setComposer] = useState<ComposerValues>(emptyComposer);
  const [editing, setEditing] = useState<Note | null>(null);
  const [lastDeleted, setLastDeleted] = useState<string | null>(null);
  const generation = useRef(0);
  const failureText = (failure: unknown) => messageKeyText(failure, t) ?? '';

  useEffect(() => {
    const mine = ++generation.current;
    setLoading(true);
    setError('');
    listTimeline({ entityType, entityId, filter, limit: TIMELINE_PAGE_SIZE })
      .then(
        (page) => {
          if (generation.current !== mine) return;
          setEvents(page.data);
          setHasMore(page.hasMore);
          setCursor(cursorOf(page));
        },
        (failure: unknown) => {
          if (generation.current === mine) setError(failureText(failure));
        },
      )
      .finally(() => {
        if (generation.current === mine) setLoading(false);
      });
    return () => {
      generation.current++;
    };
    // `failureText` follows the locale through `t`, which keeps its identity while the locale stays.
  }, [entityType, entityId, filter, reloads]);

  const loadOlder = async () => {
    if (!cursor || busy) return;
    const mine = generation.current;
    setBusy(true);
    try {
      const page = await listTimeline({ entityType, entityId, filter, limit: TIMELINE_PAGE_SIZE, ...cursor });
      if (generation.current !== mine) return;
      setEvents((current) => [...current, ...page.data]);
      setHasMore(page.hasMore);
      setCursor(cursorOf(page));
    } catch (failure) {
      if (generation.current === mine) setError(failureText(failure));
    } finally {
      setBusy(false);
    }
  };

  /** Runs a note action, then reloads; `deletedId` becomes the note that undo brings back. */
  const runNoteAction = async (call: () => Promise<unknown>, deletedId: string | null = null) => {
    setBusy(true);
    setError('');
    try {
      await call();
      setLastDeleted(deletedId);
      setReloads((n) => n + 1);
    } catch (failure) {
      setError(failureText(failure));
    } finally {
      setBusy(false);
    }
  };

  const onDelete = (note: Note) => {
    if (!window.confirm(t('timeline.confirmDelete'))) return;
    void runNoteAction(() => deleteNote(note.id, true), note.id);
  };

  const onSubmit = async () => {
    if (composer.body.trim() === '' || busy) return;
    setBusy(true);
    setError('');
    try {
      if (editing) await updateNote({ id: editing.id, noteType: composer.noteType, body: composer.body });
      else await createNote({ entityType, entityId, ...composer });
      setComposer((c) => ({ ...c, body: '', isPinned: false }));
      setEditing(null);
      setReloads((n) => n + 1);
    } catch (failure) {
      setError(failureText(failure));
    } finally {
      setBusy(false);
    }
  };

  return (
    <Stack gap="sm">
      <NoteComposer
        values={composer}
        editing={editing !== null}
        busy={busy}
        onChange={(change) => setComposer((c) => ({ ...c, ...change }))}
        onSubmit={() => void onSubmit()}
        onCancel={() => {
          setEditing(null);
          setComposer((c) => ({ ...c, body: '' }));
        }}
      />
      {lastDeleted ? (
        <Group role="status" gap="sm">
          <Text size="sm">{t('timeline.noteDeleted')}</Text>
          <Button size="xs" variant="light" disabled={busy} onClick={() => void runNoteAction(() => restoreNote(lastDeleted))}>
            {t('timeline.undo')}
          </Button>
        </Group>
      ) : null}
      <Group gap={4} role="group" aria-label={t('timeline.filter')} wrap="wrap">
        {timelineFilters.map((f) => (
          <Button key={f} size="xs" variant={f === filter ? 'filled' : 'default'} aria-pressed={f === filter} onClick={() => setFilter(f)}>
            {t(`timeline.filter.${f}`)}
          </Button>
        ))}
      </Group>
      <ErrorAlert message={error} />
      <div aria-busy={loading || undefined}>
        {loading ? (
          <Text size="sm">{t('common.loading')}</Text>
        ) : events.length === 0 ? (
          <Text size="sm" c="dimmed">
            {t('timeline.empty')}
          </Text>
        ) : (
          <ul style={{ margin: 0, padding: 0 }}>
            {events.map((event) => (
              <TimelineEventRow
                key={event.id}
                event={event}
                busy={busy}
                onEdit={(note) => {
                  setEditing(note);
                  setComposer((c) => ({ ...c, body: note.body, noteType: note.noteType }));
                }}
                onPin={(note) => void runNoteAction(() => setNotePinned(note.id, !note.isPinned))}
                onDelete={onDelete}
              />
            ))}
          </ul>
        )}
      </div>
      {hasMore ? (
        <Button variant="default" disabled={busy} onClick={() => void loadOlder()}>
          {t('timeline.loadOlder')}
        </Button>
      ) : null}
    </Stack>
  );
}
