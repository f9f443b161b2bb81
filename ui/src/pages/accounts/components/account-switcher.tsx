// The top bar's account switcher: the active account with its state, and the choice of another.
// A failed save leaves the snapshot as it was and shows nothing.
import { Box, Group, NativeSelect, Stack, Text } from '@mantine/core';
import { useI18n } from '@/i18n/I18nProvider';
import { useApp } from '@/lib/app-context';

const ignore = () => undefined;

const stateKeys: Record<string, string> = {
  connected: 'accounts.stateConnected',
  disconnected: 'accounts.stateDisconnected',
  connecting: 'accounts.stateConnecting',
  reconnecting: 'accounts.stateReconnecting',
  expired: 'accounts.stateExpired',
  error: 'accounts.stateError',
};

export function AccountSwitcher() {
  const { t } = useI18n();
  const { snapshot, saveAccountContext } = useApp();
  const { account, accounts } = snapshot;
  const connected = account.connectionState === 'connected';
  return (
    <Group gap="sm" wrap="nowrap">
      <Box
        w={10}
        h={10}
        bg={connected ? 'green' : 'yellow'}
        style={{ borderRadius: '50%' }}
        data-warning={connected ? undefined : true}
        aria-hidden
      />
      <Stack gap={0} visibleFrom="xs">
        <Text size="sm" fw={600}>
          {account.id === null ? t('accounts.noActiveAccount') : account.displayName}
        </Text>
        <Text size="xs" c="dimmed">
          {account.identityDisplay ?? t('common.notConfigured')}
        </Text>
      </Stack>
      <NativeSelect
        aria-label={t('accounts.switchAccount')}
        size="xs"
        disabled={accounts.length === 0}
        value={account.id ?? ''}
        onChange={(event) =>
          saveAccountContext({ activeAccountId: event.currentTarget.value, accountScope: 'active' }).catch(ignore)
        }
        data={
          accounts.length === 0
            ? [{ value: '', label: t('accounts.noActiveAccount') ?? '' }]
            : accounts.map((a) => ({
                value: a.id,
                label: `${a.displayName} · ${t(stateKeys[a.connectionState] ?? 'accounts.stateNotConfigured')}`,
              }))
        }
      />
    </Group>
  );
}
