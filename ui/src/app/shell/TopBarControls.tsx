// The top bar's account switcher, language selector and theme button. Their failures leave the
// snapshot as it was and show nothing.
import { ActionIcon, Box, Group, NativeSelect, Stack, Text, Tooltip } from '@mantine/core';
import { IconMoon, IconSun } from '@tabler/icons-react';
import { useApp } from '@/app/AppProvider';
import type { EffectiveTheme } from '@/app/theme';
import { useI18n } from '@/i18n/I18nProvider';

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

const languages = [
  { value: 'en', label: 'English' },
  { value: 'zh-CN', label: '简体中文' },
  { value: 'ms-MY', label: 'Bahasa Melayu' },
];

export function LanguageSelect() {
  const { t } = useI18n();
  const { snapshot, savePreferences } = useApp();
  return (
    <NativeSelect
      aria-label={t('settings.language')}
      size="xs"
      value={snapshot.preferences.locale}
      data={languages}
      onChange={(event) => savePreferences({ ...snapshot.preferences, locale: event.currentTarget.value }).catch(ignore)}
    />
  );
}

export function ThemeButton({ effective }: { effective: EffectiveTheme }) {
  const { t } = useI18n();
  const { snapshot, savePreferences } = useApp();
  const label = `${t('settings.theme')}: ${t(effective === 'dark' ? 'settings.dark' : 'settings.light')}`;
  return (
    <Tooltip label={label}>
      <ActionIcon
        variant="default"
        size="lg"
        aria-label={label}
        onClick={() =>
          savePreferences({ ...snapshot.preferences, theme: effective === 'dark' ? 'light' : 'dark' }).catch(ignore)
        }
      >
        {effective === 'dark' ? <IconMoon size={18} /> : <IconSun size={18} />}
      </ActionIcon>
    </Tooltip>
  );
}
