import { ActionIcon, Group, List, Paper, Stack, Text, Title } from '@mantine/core';
import { IconX } from '@tabler/icons-react';
import { useI18n } from '@/i18n/I18nProvider';
import type { AccountDiagnostics } from '../api/messaging-account-diagnostics';
import { adapterKey, stateLook } from './account-display';

export function DiagnosticsPanel({ diagnostics, onClose }: { diagnostics: AccountDiagnostics; onClose: () => void }) {
  const { t, formatDate } = useI18n();
  return (
    <Paper component="section" withBorder p="md" aria-labelledby="diagnostics-title">
      <Stack gap="sm">
        <Group justify="space-between">
          <Title id="diagnostics-title" order={2} size="h4">
            {t('accounts.diagnosticsTitle')}
          </Title>
          <ActionIcon variant="subtle" aria-label={t('common.close')} onClick={onClose}>
            <IconX size={18} />
          </ActionIcon>
        </Group>
        <Text size="sm">
          {t('accounts.adapterStatus')}: {t(adapterKey(diagnostics.adapter.status))}
        </Text>
        <Text size="sm">
          {t('accounts.detailCode')}: {diagnostics.adapter.detailCode ?? t('accounts.none')}
        </Text>
        <Title order={3} size="h5">
          {t('accounts.recentEvents')}
        </Title>
        <List type="ordered" size="sm">
          {diagnostics.recentEvents.map((event, index) => (
            <List.Item key={index}>
              {t(stateLook(event.state)[0])} · {event.errorCode ?? t('accounts.none')} · {formatDate(event.occurredAt)}
            </List.Item>
          ))}
        </List>
      </Stack>
    </Paper>
  );
}
