import { List, Text, Title } from '@mantine/core';
import { useI18n } from '@/i18n/I18nProvider';
import type { AccountDiagnostics } from '../api/messaging-account-diagnostics';
import { adapterKey, stateLook } from './account-display';
import { ClosablePanel } from './ClosablePanel';

export function DiagnosticsPanel({ diagnostics, onClose }: { diagnostics: AccountDiagnostics; onClose: () => void }) {
  const { t, formatDate } = useI18n();
  return (
    <ClosablePanel titleId="diagnostics-title" title={t('accounts.diagnosticsTitle')} onClose={onClose}>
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
    </ClosablePanel>
  );
}
