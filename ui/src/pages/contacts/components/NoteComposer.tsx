// The note form above the timeline: a new note, or the note being edited. The length is counted
// in UTF-16 units, as the field's limit counts them, and the body is sent as typed.
import { Button, Checkbox, Group, Select, Stack, Text, Textarea } from '@mantine/core';
import type { FormEvent } from 'react';
import { useContactText } from '../hooks/useContactText';
import { noteTypes, type NoteType } from '../types/timeline';

export const NOTE_MAX_LENGTH = 10_000;

export interface ComposerValues {
  body: string;
  noteType: NoteType;
  isPinned: boolean;
}

export interface NoteComposerProps {
  values: ComposerValues;
  editing: boolean;
  busy: boolean;
  onChange: (change: Partial<ComposerValues>) => void;
  onSubmit: () => void;
  onCancel: () => void;
}

export function NoteComposer({ values, editing, busy, onChange, onSubmit, onCancel }: NoteComposerProps) {
  const { t, formatNumber } = useContactText();
  const blank = values.body.trim() === '';
  const submit = (event: FormEvent) => {
    event.preventDefault();
    if (!blank && !busy) onSubmit();
  };
  return (
    <form onSubmit={submit}>
      <Stack gap="xs">
        <Group align="flex-end" wrap="wrap">
          <Select
            label={t('timeline.noteType')}
            value={values.noteType}
            allowDeselect={false}
            onChange={(v) => onChange({ noteType: (v ?? 'general') as NoteType })}
            data={noteTypes.map((type) => ({ value: type, label: t(`timeline.noteType.${type}`) }))}
            w={180}
          />
          {editing ? null : (
            <Checkbox
              label={t('timeline.pinNote')}
              checked={values.isPinned}
              onChange={(e) => onChange({ isPinned: e.currentTarget.checked })}
              mb={8}
            />
          )}
        </Group>
        <Textarea
          label={t('timeline.notePlaceholder')}
          placeholder={t('timeline.notePlaceholder')}
          rows={3}
          maxLength={NOTE_MAX_LENGTH}
          value={values.body}
          onChange={(e) => onChange({ body: e.currentTarget.value })}
        />
        <Group justify="space-between" wrap="wrap">
          <Text size="xs" c="dimmed">{`${formatNumber(values.body.length)} / 10,000`}</Text>
          <Group gap="xs">
            {editing ? (
              <Button variant="default" onClick={onCancel}>
                {t('common.cancel')}
              </Button>
            ) : null}
            <Button type="submit" disabled={blank || busy}>
              {editing ? t('timeline.saveNote') : t('timeline.addNote')}
            </Button>
          </Group>
        </Group>
      </Stack>
    </form>
  );
}
