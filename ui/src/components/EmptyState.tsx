import { Paper, Stack, Text } from '@mantine/core';
import type { ReactNode } from 'react';

export interface EmptyStateProps {
  title: ReactNode;
  /** The line under the title. */
  detail: ReactNode;
  /** A button that leads on; none by default. */
  action?: ReactNode;
}

/** The panel a list shows in place of its table when it has nothing to show. */
export function EmptyState({ title, detail, action }: EmptyStateProps) {
  return (
    <Paper withBorder radius="md" p="xl">
      <Stack gap="xs" align="center" ta="center">
        <Text fw={600}>{title}</Text>
        <Text c="dimmed" size="sm">
          {detail}
        </Text>
        {action}
      </Stack>
    </Paper>
  );
}
EmptyState.displayName = 'EmptyState';
