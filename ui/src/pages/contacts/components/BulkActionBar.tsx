// The actions offered for the selected rows of the current view.
import { Button, Group, Paper, Text } from '@mantine/core';
import { useContactText } from '../hooks/useContactText';
import type { BulkAction, LifecycleState } from '../types/contact';

export const bulkActionsFor: Record<LifecycleState, BulkAction[]> = {
  active: ['archive', 'trash'],
  archived: ['restore', 'trash'],
  trash: ['restore', 'delete'],
};

const labelKeys: Record<BulkAction, string> = {
  archive: 'contacts.bulk.archive',
  restore: 'contacts.bulk.restore',
  trash: 'contacts.bulk.trash',
  delete: 'contacts.bulk.delete',
};

export interface BulkActionBarProps {
  count: number;
  view: LifecycleState;
  onAction: (action: BulkAction) => void;
  onClear: () => void;
}

export function BulkActionBar({ count, view, onAction, onClear }: BulkActionBarProps) {
  const { txn, t } = useContactText();
  return (
    <Paper withBorder p="xs" role="region" aria-label={t('contacts.bulk.region')}>
      <Group justify="space-between">
        <Text size="sm" fw={500}>
          {txn('contacts.selectedCount', count)}
        </Text>
        <Group gap="xs">
          {bulkActionsFor[view].map((action) => (
            <Button
              key={action}
              size="xs"
              variant="light"
              color={action === 'delete' || action === 'trash' ? 'red' : undefined}
              onClick={() => onAction(action)}
            >
              {t(labelKeys[action])}
            </Button>
          ))}
          <Button size="xs" variant="subtle" onClick={onClear}>
            {t('contacts.clearSelection')}
          </Button>
        </Group>
      </Group>
    </Paper>
  );
}
