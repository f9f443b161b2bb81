// The list's search, view, filters and sort.
import { Group, SegmentedControl, Select, TextInput } from '@mantine/core';
import { IconSearch } from '@tabler/icons-react';
import type { ListFilters } from '../hooks/useContactList';
import { useContactText } from '../hooks/useContactText';
import { consentStates, lifecycleStates, type ContactSort, type LeadSource, type LifecycleState } from '../types/contact';
import { consentKey } from './ContactTable';

export interface ContactFiltersProps {
  filters: ListFilters;
  sources: LeadSource[];
  onChange: (change: Partial<ListFilters>) => void;
}

const lifecycleKeys: Record<LifecycleState, string> = {
  active: 'contacts.lifecycle.active',
  archived: 'contacts.lifecycle.archived',
  trash: 'contacts.lifecycle.trash',
};

export function ContactFilters({ filters, sources, onChange }: ContactFiltersProps) {
  const { t } = useContactText();
  return (
    <>
      <Group justify="space-between" mb="sm" wrap="wrap">
        <TextInput
          type="search"
          label={t('contacts.searchLabel')}
          placeholder={t('contacts.searchPlaceholder')}
          leftSection={<IconSearch size={16} />}
          value={filters.search}
          onChange={(e) => onChange({ search: e.currentTarget.value })}
          w={320}
        />
        <SegmentedControl
          aria-label={t('contacts.lifecycle')}
          value={filters.lifecycleState}
          onChange={(value) => onChange({ lifecycleState: value as LifecycleState })}
          data={lifecycleStates.map((s) => ({ value: s, label: t(lifecycleKeys[s]) }))}
        />
      </Group>
      <Group mb="md" wrap="wrap" align="flex-end">
        <Select
          label={t('contacts.consent')}
          value={filters.consentState}
          allowDeselect={false}
          onChange={(value) => onChange({ consentState: (value ?? '') as ListFilters['consentState'] })}
          data={[{ value: '', label: t('contacts.filterAll') }, ...consentStates.map((s) => ({ value: s, label: t(consentKey(s)) }))]}
          w={160}
        />
        <TextInput
          label={t('contacts.countryCallingCode')}
          placeholder={t('contacts.countryCallingCodePlaceholder')}
          value={filters.countryCallingCode}
          inputMode="numeric"
          maxLength={4}
          onChange={(e) => onChange({ countryCallingCode: e.currentTarget.value })}
          w={130}
        />
        <Select
          label={t('contacts.source')}
          value={filters.sourceId}
          allowDeselect={false}
          onChange={(value) => onChange({ sourceId: value ?? '' })}
          data={[{ value: '', label: t('contacts.filterAll') }, ...sources.map((s) => ({ value: s.id, label: s.name }))]}
          w={200}
        />
        <Select
          label={t('contacts.sort')}
          value={filters.sort}
          allowDeselect={false}
          onChange={(value) => onChange({ sort: (value ?? 'name_asc') as ContactSort })}
          data={[
            { value: 'name_asc', label: t('contacts.sort.nameAsc') },
            { value: 'updated_desc', label: t('contacts.sort.updatedDesc') },
          ]}
          w={190}
        />
      </Group>
    </>
  );
}
