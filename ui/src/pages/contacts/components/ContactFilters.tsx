// The list's search, view, filters and sort. The search box keeps its own text and hands it on
// once typing settles, so a keystroke re-renders the box alone, never the list. In folded mode
// (smaller windows) the filters and sort sit behind one button that counts the filters in use.
import { Button, Collapse, Group, SegmentedControl, Select, TextInput } from '@mantine/core';
import { useDebouncedCallback } from '@mantine/hooks';
import { IconAdjustmentsHorizontal, IconSearch } from '@tabler/icons-react';
import { memo, useState } from 'react';
import { initialFilters, type ListFilters } from '../hooks/list-filters';
import { SEARCH_DEFER_MS } from '../hooks/useContactList';
import { useContactText } from '../hooks/useContactText';
import { consentStates, lifecycleStates, type ContactSort, type LeadSource, type LifecycleState } from '../types/contact';
import { consentKey } from './ContactTable';
import { sourceLabel } from './lead-source';

export interface ContactFiltersProps {
  filters: ListFilters;
  sources: LeadSource[];
  onChange: (change: Partial<ListFilters>) => void;
  /** Filters behind one button; false by default. */
  folded?: boolean;
}

const lifecycleKeys: Record<LifecycleState, string> = {
  active: 'contacts.lifecycle.active',
  archived: 'contacts.lifecycle.archived',
  trash: 'contacts.lifecycle.trash',
};

/** How many filters differ from "any"; the sort is an order, not a filter. */
export const filtersInUse = (f: ListFilters) =>
  (['consentState', 'countryCallingCode', 'sourceId'] as const).filter((k) => f[k].trim() !== initialFilters[k]).length;

function SearchBox({ onSearch }: { onSearch: (search: string) => void }) {
  const { t } = useContactText();
  const [value, setValue] = useState(initialFilters.search);
  const settle = useDebouncedCallback(onSearch, SEARCH_DEFER_MS);
  return (
    <TextInput
      type="search"
      label={t('contacts.searchLabel')}
      placeholder={t('contacts.searchPlaceholder')}
      leftSection={<IconSearch size={16} />}
      value={value}
      onChange={(e) => {
        setValue(e.currentTarget.value);
        settle(e.currentTarget.value);
      }}
      w={{ base: '100%', xs: 320 }}
    />
  );
}

function ContactFiltersView({ filters, sources, onChange, folded = false }: ContactFiltersProps) {
  const { t, tx } = useContactText();
  const [open, setOpen] = useState(false);
  const inUse = filtersInUse(filters);
  const selects = (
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
        data={[{ value: '', label: t('contacts.filterAll') }, ...sources.map((s) => ({ value: s.id, label: sourceLabel(s, t) }))]}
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
  );
  return (
    <>
      <Group justify="space-between" mb="sm" wrap="wrap" align="flex-end">
        <SearchBox onSearch={(search) => onChange({ search })} />
        <Group gap="sm" wrap="wrap">
          <SegmentedControl
            aria-label={t('contacts.lifecycle')}
            value={filters.lifecycleState}
            onChange={(value) => onChange({ lifecycleState: value as LifecycleState })}
            data={lifecycleStates.map((s) => ({ value: s, label: t(lifecycleKeys[s]) }))}
          />
          {folded ? (
            <Button
              variant="default"
              leftSection={<IconAdjustmentsHorizontal size={16} aria-hidden />}
              aria-expanded={open}
              aria-controls="contact-filters"
              onClick={() => setOpen((o) => !o)}
            >
              {inUse > 0 ? tx('contacts.filtersInUse', { count: inUse }) : t('contacts.filters')}
            </Button>
          ) : null}
        </Group>
      </Group>
      {folded ? (
        <Collapse expanded={open} id="contact-filters">
          {selects}
        </Collapse>
      ) : (
        selects
      )}
    </>
  );
}

export const ContactFilters = memo(ContactFiltersView);
