// Step 1: the campaign's name and the account that sends it, with the account's readiness.
import { Badge, Group, NativeSelect, Paper, Stack, Text, TextInput } from '@mantine/core';
import type { MessagingAccount } from '@/lib/commands/types';
import { usePageText } from '@/lib/use-page-text';
import type { WizardState } from '../draft';

const STATE_KEYS: Record<string, string> = {
  connected: 'accounts.stateConnected',
  disconnected: 'accounts.stateDisconnected',
  connecting: 'accounts.stateConnecting',
};

export interface DetailsStepProps {
  state: WizardState;
  accounts: MessagingAccount[];
  update: (patch: Partial<WizardState>) => void;
}

export function DetailsStep({ state, accounts, update }: DetailsStepProps) {
  const { t } = usePageText();
  const account = accounts.find((a) => a.id === state.accountId);
  const connected = account?.connectionState === 'connected';
  return (
    <Stack>
      <Text c="dimmed">{t('campaigns.detailsHelp')}</Text>
      <TextInput
        label={t('campaigns.name')}
        value={state.name}
        maxLength={120}
        required
        onChange={(event) => update({ name: event.currentTarget.value })}
      />
      <NativeSelect
        label={t('campaigns.account')}
        value={state.accountId}
        data={[{ value: '', label: t('campaigns.noAccount') }, ...accounts.map((a) => ({ value: a.id, label: a.displayName }))]}
        onChange={(event) => update({ accountId: event.currentTarget.value })}
      />
      <Paper withBorder p="sm">
        <Group justify="space-between">
          <Text fw={500}>{account?.displayName ?? t('campaigns.noAccount')}</Text>
          <Badge color={connected ? 'green' : 'gray'} variant="light">
            {t(STATE_KEYS[account?.connectionState ?? ''] ?? 'accounts.stateNotConfigured')}
          </Badge>
        </Group>
      </Paper>
    </Stack>
  );
}
