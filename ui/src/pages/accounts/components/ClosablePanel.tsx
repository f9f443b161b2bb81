// A panel the accounts page opens beside the list: a titled section with a close button.
import { ActionIcon, Group, Paper, Stack, Title } from '@mantine/core';
import { IconX } from '@tabler/icons-react';
import type { ReactNode } from 'react';
import { useI18n } from '@/i18n/I18nProvider';

interface ClosablePanelProps {
  /** The id of the title, which labels the section; one per page. */
  titleId: string;
  title: ReactNode;
  onClose: () => void;
  children: ReactNode;
}

export function ClosablePanel({ titleId, title, onClose, children }: ClosablePanelProps) {
  const { t } = useI18n();
  return (
    <Paper component="section" withBorder p="md" aria-labelledby={titleId}>
      <Stack gap="sm">
        <Group justify="space-between">
          <Title id={titleId} order={2} size="h4">
            {title}
          </Title>
          <ActionIcon variant="subtle" aria-label={t('common.close')} onClick={onClose}>
            <IconX size={18} />
          </ActionIcon>
        </Group>
        {children}
      </Stack>
    </Paper>
  );
}
