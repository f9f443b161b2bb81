import { Avatar, Badge, Button, Group, Paper, Stack, Text } from '@mantine/core';
import {
  IconActivity,
  IconLink,
  IconMessageCircle,
  IconRefresh,
  IconTrash,
  IconUnlink,
} from '@tabler/icons-react';
import { StatusPill } from '@/components/StatusPill';
import { useI18n } from '@/i18n/I18nProvider';
import type { SendingHealthAssessment } from '../api/list-account-sending-health';
import type { AccountRecord } from '../types/account';
import { capabilityKeys, connectionAction, stateLook, transportKey, type ConnectionAction } from './account-display';
import { HealthSection } from './HealthSection';

const connectionLooks: Record<ConnectionAction, { key: string; icon: typeof IconLink; primary: boolean }> = {
  connect: { key: 'accounts.connect', icon: IconLink, primary: true },
  reconnect: { key: 'accounts.reconnect', icon: IconRefresh, primary: true },
  disconnect: { key: 'accounts.disconnect', icon: IconUnlink, primary: false },
};

export interface AccountCardProps {
  account: AccountRecord;
  health: SendingHealthAssessment | undefined;
  busy: boolean;
  removalAsked: boolean;
  onConnection: (action: ConnectionAction) => void;
  onDiagnostics: () => void;
  onAskRemoval: () => void;
  onWithdrawRemoval: () => void;
  onRemove: () => void;
}

export function AccountCard(props: AccountCardProps) {
  const { account, health, busy } = props;
  const { t, formatDate } = useI18n();
  const [stateKey, tone] = stateLook(account.connectionState);
  const connection = connectionAction(account.connectionState);
  const look = connectionLooks[connection.action];
  const confirmId = `remove-confirm-${account.id}`;
  const pair = (labelKey: string, value: string) => (
    <Text size="sm">
      <Text span c="dimmed">
        {t(labelKey)}:
      </Text>{' '}
      {value}
    </Text>
  );
  return (
    <Paper component="li" withBorder p="md" data-account-id={account.id}>
      <Stack gap="sm">
        <Group justify="space-between" wrap="nowrap">
          <Group gap="sm" wrap="nowrap">
            <Avatar radius="xl" aria-hidden>
              <IconMessageCircle size={20} />
            </Avatar>
            <div>
              <Text fw={700}>{account.displayName}</Text>
              <Text size="sm" c="dimmed">
                {account.identityDisplay ?? t('common.notConfigured')}
              </Text>
            </div>
          </Group>
          <StatusPill tone={tone}>{t(stateKey)}</StatusPill>
        </Group>
        <Stack gap={2}>
          {pair('accounts.transport', t(transportKey(account.transportType)) ?? '')}
          {pair(
            'accounts.lastConnected',
            account.lastConnectedAt ? formatDate(account.lastConnectedAt) : (t('accounts.never') ?? ''),
          )}
          {pair('accounts.lastError', account.lastErrorCode ?? t('accounts.none') ?? '')}
          {account.metaCloud ? (
            <>
              {pair('accounts.wabaId', account.metaCloud.wabaId)}
              {pair('accounts.phoneNumberId', account.metaCloud.phoneNumberId)}
              {pair('accounts.graphApiVersion', account.metaCloud.graphApiVersion)}
            </>
          ) : null}
        </Stack>
        {health ? <HealthSection health={health} neverConnected={account.lastConnectedAt === null} /> : null}
        <Group gap="xs" role="group" aria-label={t('accounts.capabilities')}>
          {capabilityKeys.map(([flag, key]) => {
            const on = account.capabilities?.[flag] === true;
            return (
              <Badge key={flag} variant={on ? 'light' : 'outline'} color={on ? 'green' : 'gray'} data-on={on} tt="none">
                {t(key)}
              </Badge>
            );
          })}
        </Group>
        <Group gap="xs">
          <Button
            size="xs"
            variant={look.primary ? 'filled' : 'default'}
            leftSection={<look.icon size={16} aria-hidden />}
            disabled={busy || connection.disabled}
            onClick={() => props.onConnection(connection.action)}
          >
            {t(look.key)}
          </Button>
          <Button
            size="xs"
            variant="default"
            leftSection={<IconActivity size={16} aria-hidden />}
            disabled={busy}
            onClick={props.onDiagnostics}
          >
            {t('accounts.diagnostics')}
          </Button>
          <Button
            size="xs"
            variant="light"
            color="red"
            leftSection={<IconTrash size={16} aria-hidden />}
            disabled={busy}
            onClick={props.onAskRemoval}
          >
            {t('accounts.remove')}
          </Button>
        </Group>
        {props.removalAsked ? (
          <Paper withBorder p="sm" role="alertdialog" aria-labelledby={confirmId} bg="var(--mantine-color-red-light)">
            <Text id={confirmId}>{t('accounts.removeConfirm')}</Text>
            <Group gap="xs" mt="sm">
              <Button size="xs" variant="default" onClick={props.onWithdrawRemoval}>
                {t('common.cancel')}
              </Button>
              <Button size="xs" color="red" disabled={busy} onClick={props.onRemove}>
                {t('accounts.confirmRemove')}
              </Button>
            </Group>
          </Paper>
        ) : null}
      </Stack>
    </Paper>
  );
}
