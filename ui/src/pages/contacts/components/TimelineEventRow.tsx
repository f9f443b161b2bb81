// One event of the timeline: its group, time and summary, and for a note its badge and actions.
import { ActionIcon, Badge, Group, Stack, Text, Tooltip } from '@mantine/core';
import { IconClock, IconFileText, IconPencil, IconPin, IconPinnedOff, IconTrash } from '@tabler/icons-react';
import { useI18n } from '@/i18n/I18nProvider';
import { useContactText } from '../hooks/useContactText';
import type { Note, TimelineEvent } from '../types/timeline';

export interface TimelineEventRowProps {
  event: TimelineEvent;
  busy: boolean;
  onEdit: (note: Note) => void;
  onPin: (note: Note) => void;
  onDelete: (note: Note) => void;
}

function NoteAction({ label, onClick, busy, children, danger = false }: { label: string; onClick: () => void; busy: boolean; children: React.ReactNode; danger?: boolean }) {
  return (
    <Tooltip label={label}>
      <ActionIcon variant="subtle" color={danger ? 'red' : undefined} aria-label={label} disabled={busy} onClick={onClick}>
        {children}
      </ActionIcon>
    </Tooltip>
  );
}

export function TimelineEventRow({ event, busy, onEdit, onPin, onDelete }: TimelineEventRowProps) {
  const { t } = useContactText();
  const { formatDate } = useI18n();
  const note = event.note;
  const Icon = event.group === 'note' ? IconFileText : IconClock;
  return (
    <li data-event-id={event.id} style={{ listStyle: 'none' }}>
      <Group gap="sm" wrap="nowrap" align="flex-start" py={6}>
        <span className={`timeline-group timeline-group-${event.group}`} aria-hidden>
          <Icon size={18} />
        </span>
        <Stack gap={2} style={{ flex: 1, minWidth: 0 }}>
          <Group gap="xs" wrap="wrap">
            <Text size="sm" fw={600}>
              {t(`timeline.group.${event.group}`)}
            </Text>
            <Text size="xs" c="dimmed">
              <time dateTime={new Date(event.occurredAt).toISOString()}>{formatDate(event.occurredAt)}</time>
            </Text>
            {note?.isPinned ? (
              <Badge size="sm" variant="light" tt="none">
                {t('timeline.pinned')}
              </Badge>
            ) : null}
          </Group>
          <Text size="sm" style={{ whiteSpace: 'pre-wrap', overflowWrap: 'anywhere' }}>
            {event.summary ?? t('timeline.noDetails')}
          </Text>
        </Stack>
        {note ? (
          <Group gap={2} wrap="nowrap">
            <NoteAction label={t('timeline.editNote')} busy={busy} onClick={() => onEdit(note)}>
              <IconPencil size={16} aria-hidden />
            </NoteAction>
            <NoteAction label={t(note.isPinned ? 'timeline.unpinNote' : 'timeline.pinNote')} busy={busy} onClick={() => onPin(note)}>
              {note.isPinned ? <IconPinnedOff size={16} aria-hidden /> : <IconPin size={16} aria-hidden />}
            </NoteAction>
            <NoteAction label={t('timeline.deleteNote')} busy={busy} danger onClick={() => onDelete(note)}>
              <IconTrash size={16} aria-hidden />
            </NoteAction>
          </Group>
        ) : null}
      </Group>
    </li>
  );
}
