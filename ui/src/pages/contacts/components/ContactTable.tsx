// One page of contacts with row selection, consent state, tags and the row's actions.
import { ActionIcon, Badge, Checkbox, Group, Menu, Table, Text, VisuallyHidden } from '@mantine/core';
import { IconDots } from '@tabler/icons-react';
import { StatusPill, type Tone } from '@/components/StatusPill';
import { useContactText } from '../hooks/useContactText';
import type { ContactRecord, LifecycleState } from '../types/contact';

export type RowAction = 'edit' | 'archive' | 'restore' | 'trash' | 'delete';

/** What a contact in each view can have done to it, in menu order. */
export const rowActionsFor: Record<LifecycleState, RowAction[]> = {
  active: ['edit', 'archive', 'trash'],
  archived: ['edit', 'restore', 'trash'],
  trash: ['restore', 'delete'],
};

const actionKeys: Record<RowAction, string> = {
  edit: 'common.edit',
  archive: 'contacts.archive',
  restore: 'contacts.restore',
  trash: 'contacts.trash',
  delete: 'contacts.deletePermanently',
};

const consentTone: Record<string, Tone> = { opted_in: 'success', opted_out: 'danger', unknown: 'neutral' };
export const consentKey = (state: string | null) =>
  state === 'opted_in' ? 'contacts.consent.optedIn' : state === 'opted_out' ? 'contacts.consent.optedOut' : 'contacts.consent.unknown';

export interface ContactTableProps {
  rows: ContactRecord[];
  view: LifecycleState;
  selected: Set<string>;
  onToggle: (id: string, on: boolean) => void;
  onToggleAll: (on: boolean) => void;
  onAction: (action: RowAction, contact: ContactRecord) => void;
}

export function ContactTable({ rows, view, selected, onToggle, onToggleAll, onAction }: ContactTableProps) {
  const { t, tx } = useContactText();
  const allOn = rows.length > 0 && rows.every((r) => selected.has(r.id));
  const someOn = rows.some((r) => selected.has(r.id));
  return (
    <Table.ScrollContainer minWidth={720}>
      <Table highlightOnHover verticalSpacing="xs">
        <Table.Thead>
          <Table.Tr>
            <Table.Th w={40}>
              <Checkbox
                aria-label={t('contacts.selectAll')}
                checked={allOn}
                indeterminate={someOn && !allOn}
                onChange={(e) => onToggleAll(e.currentTarget.checked)}
              />
            </Table.Th>
            <Table.Th>{t('contacts.name')}</Table.Th>
            <Table.Th>{t('contacts.phone')}</Table.Th>
            <Table.Th>{t('contacts.company')}</Table.Th>
            <Table.Th>{t('contacts.consent')}</Table.Th>
            <Table.Th>{t('contacts.tags')}</Table.Th>
            <Table.Th w={60}>
              <VisuallyHidden>{t('common.actions')}</VisuallyHidden>
            </Table.Th>
          </Table.Tr>
        </Table.Thead>
        <Table.Tbody>
          {rows.map((row) => (
            <Table.Tr key={row.id} data-selected={selected.has(row.id) || undefined}>
              <Table.Td>
                <Checkbox
                  aria-label={tx('contacts.selectRow', { name: row.displayName })}
                  checked={selected.has(row.id)}
                  onChange={(e) => onToggle(row.id, e.currentTarget.checked)}
                />
              </Table.Td>
              <Table.Td>
                <Group gap={6} wrap="nowrap">
                  <Text fw={500} size="sm">
                    {row.displayName}
                  </Text>
                  {row.isIncomplete ? (
                    <Badge size="xs" variant="outline" color="yellow">
                      {t('contacts.incomplete')}
                    </Badge>
                  ) : null}
                </Group>
                {row.email ? (
                  <Text size="xs" c="dimmed">
                    {row.email}
                  </Text>
                ) : null}
              </Table.Td>
              <Table.Td>
                <Text size="sm" c={row.phone ? undefined : 'dimmed'}>
                  {row.phone ?? t('contacts.noPhone')}
                </Text>
              </Table.Td>
              <Table.Td>{row.company}</Table.Td>
              <Table.Td>
                <StatusPill tone={consentTone[row.consentState ?? 'unknown'] ?? 'neutral'}>
                  {t(consentKey(row.consentState))}
                </StatusPill>
              </Table.Td>
              <Table.Td>
                <Group gap={4}>
                  {(row.tags ?? []).map((tag) => (
                    <Badge key={tag} size="sm" variant="light" tt="none">
                      {tag}
                    </Badge>
                  ))}
                </Group>
              </Table.Td>
              <Table.Td>
                {/* The timeline button of a later feature goes beside this menu. */}
                <Menu position="bottom-end" withinPortal>
                  <Menu.Target>
                    <ActionIcon variant="subtle" aria-label={tx('contacts.rowActions', { name: row.displayName })}>
                      <IconDots size={18} />
                    </ActionIcon>
                  </Menu.Target>
                  <Menu.Dropdown>
                    {rowActionsFor[view].map((action) => (
                      <Menu.Item
                        key={action}
                        color={action === 'delete' || action === 'trash' ? 'red' : undefined}
                        onClick={() => onAction(action, row)}
                      >
                        {t(actionKeys[action])}
                      </Menu.Item>
                    ))}
                  </Menu.Dropdown>
                </Menu>
              </Table.Td>
            </Table.Tr>
          ))}
        </Table.Tbody>
      </Table>
    </Table.ScrollContainer>
  );
}
