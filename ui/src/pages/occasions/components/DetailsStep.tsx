// The first step: name, description, occasion type and the date variable it follows.
import { Card, NativeSelect, SimpleGrid, Stack, Text, Textarea, TextInput, UnstyledButton } from '@mantine/core';
import { usePageText } from '@/lib/use-page-text';
import type { DateFieldDefinition, OccasionType, SaveOccasionInput } from '../types/occasion';
import { dateFieldFor, isDateField, OCCASION_TYPES } from './editor-model';

export interface DetailsStepProps {
  draft: SaveOccasionInput;
  dateFields: readonly DateFieldDefinition[];
  onChange: (change: Partial<SaveOccasionInput>) => void;
}

export function DetailsStep({ draft, dateFields, onChange }: DetailsStepProps) {
  const { t } = usePageText();
  const options = [
    ...(draft.dateFieldKey === '' ? [{ value: '', label: '—' }] : []),
    { value: 'birthday', label: t('contacts.birthday') },
    { value: 'created_at', label: t('occasions.joinDate') },
    ...dateFields.filter(isDateField).map((field) => ({ value: `custom:${field.id}`, label: field.label })),
  ];
  return (
    <Stack gap="md">
      <TextInput
        label={t('occasions.name')}
        placeholder={t('occasions.namePlaceholder')}
        maxLength={120}
        value={draft.name}
        onChange={(e) => onChange({ name: e.currentTarget.value })}
      />
      <Textarea
        label={t('occasions.description')}
        description={t('occasions.optional')}
        placeholder={t('occasions.descriptionPlaceholder')}
        maxLength={500}
        autosize
        minRows={2}
        value={draft.description}
        onChange={(e) => onChange({ description: e.currentTarget.value })}
      />
      <SimpleGrid cols={{ base: 1, sm: 3 }} role="group" aria-label={t('occasions.occasion')}>
        {OCCASION_TYPES.map((type: OccasionType) => (
          <UnstyledButton
            key={type}
            aria-pressed={draft.occasionType === type}
            onClick={() => onChange({ occasionType: type, dateFieldKey: dateFieldFor(type, dateFields) })}
          >
            <Card withBorder padding="sm" data-chosen={draft.occasionType === type || undefined} bg={draft.occasionType === type ? 'var(--mantine-primary-color-light)' : undefined}>
              <Text fw={600}>{t(`occasions.type.${type}`)}</Text>
              <Text size="sm">{t(`occasions.type.${type}Help`)}</Text>
            </Card>
          </UnstyledButton>
        ))}
      </SimpleGrid>
      <NativeSelect
        label={t('occasions.dateVariable')}
        value={draft.dateFieldKey}
        data={options}
        onChange={(e) => onChange({ dateFieldKey: e.currentTarget.value })}
      />
    </Stack>
  );
}
