// The form at the top of the page, creating a tag or editing the one loaded into it. The values
// go to the back end as typed: trimming, limits and the name rule are its own.
import { Button, Group, Input, TextInput } from '@mantine/core';
import { IconPlus } from '@tabler/icons-react';
import { useId, type FormEvent } from 'react';
import { usePageText } from '@/lib/use-page-text';

export const DEFAULT_COLOR = '#16a34a';

export interface TagFormValues {
  name: string;
  category: string;
  color: string;
}

export const emptyTagForm: TagFormValues = { name: '', category: '', color: DEFAULT_COLOR };

export interface TagFormProps {
  values: TagFormValues;
  editing: boolean;
  saving: boolean;
  onChange: (change: Partial<TagFormValues>) => void;
  onSubmit: () => void;
  onCancel: () => void;
}

export function TagForm({ values, editing, saving, onChange, onSubmit, onCancel }: TagFormProps) {
  const { t } = usePageText();
  const colorId = useId();
  const submit = (event: FormEvent) => {
    event.preventDefault();
    onSubmit();
  };
  return (
    <form onSubmit={submit}>
      <Group align="flex-end" wrap="wrap" mb="md">
        <TextInput
          label={t('collections.name')}
          required
          maxLength={80}
          value={values.name}
          onChange={(e) => onChange({ name: e.currentTarget.value })}
          w={{ base: '100%', xs: 240 }}
        />
        <TextInput
          label={t('collections.category')}
          maxLength={60}
          value={values.category}
          onChange={(e) => onChange({ category: e.currentTarget.value })}
          w={{ base: '100%', xs: 200 }}
        />
        {/* The platform's own picker: it always yields '#' and six hexadecimal digits. */}
        <Input.Wrapper label={t('collections.color')} labelElement="label" id={colorId}>
          <input
            id={colorId}
            type="color"
            value={values.color}
            onChange={(e) => onChange({ color: e.currentTarget.value })}
            style={{ display: 'block', width: 64, height: 36, padding: 2, cursor: 'pointer' }}
          />
        </Input.Wrapper>
        <Button type="submit" leftSection={<IconPlus size={16} aria-hidden />} disabled={saving}>
          {editing ? t('common.save') : t('common.create')}
        </Button>
        {editing ? (
          <Button variant="default" onClick={onCancel}>
            {t('common.cancel')}
          </Button>
        ) : null}
      </Group>
    </form>
  );
}
