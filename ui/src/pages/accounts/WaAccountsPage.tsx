// The accounts page: every live sending account with its state, health and actions, the Meta
// Cloud registration form and one account's diagnostics. It never polls; what it shows changes
// when it loads, when the user acts, or when the frame replaces its snapshot.
import { Alert, Button, Paper, Stack, Text } from '@mantine/core';
import { IconCirclePlus, IconMessageCircle, IconShieldCheck } from '@tabler/icons-react';
import { useQuery, useQueryClient } from '@tanstack/react-query';
import { useEffect, useState } from 'react';
import { PageHeader } from '@/components/PageHeader';
import { SectionBoundary } from '@/components/section-boundary';
import { useI18n } from '@/i18n/I18nProvider';
import { useApp } from '@/lib/app-context';
import { messageKeyText } from '@/lib/errorDisplay';
import { connectMessagingAccount } from './api/connect-messaging-account';
import { createMetaCloudAccount, type MetaCloudAccountInput } from './api/create-meta-cloud-account';
import { disconnectMessagingAccount } from './api/disconnect-messaging-account';
import { getSecurityStatus, securityStatusQueryKey } from './api/get-security-status';
import { listAccountSendingHealth } from './api/list-account-sending-health';
import { messagingAccountDiagnostics, type AccountDiagnostics } from './api/messaging-account-diagnostics';
import { accountKeys } from './api/query-keys';
import { reconnectMessagingAccount } from './api/reconnect-messaging-account';
import { removeMessagingAccount } from './api/remove-messaging-account';
import type { AccountRecord } from './types/account';
import { AccountCard } from './components/AccountCard';
import type { ConnectionAction } from './components/account-display';
import { CreateAccountPanel, emptyFields, type AccountFields } from './components/CreateAccountPanel';
import { CredentialsGuide } from './components/CredentialsGuide';
import { DiagnosticsPanel } from './components/DiagnosticsPanel';

const CREATE = Symbol('create');
type Busy = null | typeof CREATE | string;
type Notice = null | { tone: 'success' | 'error'; text: string };

const connectionCalls: Record<ConnectionAction, (accountId: string) => Promise<unknown>> = {
  connect: connectMessagingAccount,
  reconnect: reconnectMessagingAccount,
  disconnect: disconnectMessagingAccount,
};

export function WaAccountsPage() {
  const { t, locale } = useI18n();
  const client = useQueryClient();
  const { snapshot, refresh } = useApp();
  const accounts = snapshot.accounts as AccountRecord[];
  const [createOpen, setCreateOpen] = useState(false);
  const [guideOpen, setGuideOpen] = useState(false);
  const [fields, setFields] = useState<AccountFields>(emptyFields);
  const [busy, setBusy] = useState<Busy>(null);
  const [removalFor, setRemovalFor] = useState<string | null>(null);
  const [diagnostics, setDiagnostics] = useState<AccountDiagnostics | null>(null);
  const [notice, setNotice] = useState<Notice>(null);

  const errorText = (error: unknown) => messageKeyText(error, t, 'accounts.actionFailed') ?? t('errors.internal') ?? '';

  // Read on open, before the form can be used: without a secure store no token can be kept.
  const security = useQuery({ queryKey: securityStatusQueryKey, queryFn: getSecurityStatus });
  // A failed read leaves the decision to the back end, which refuses with its own error.
  const secureStoreAvailable = security.isError ? true : security.data?.secureStorageAvailable;

  // Read on open, and again when the language or the date format changes; the cache keeps only
  // the answer of the newest read.
  const healthKey = [...accountKeys.sendingHealth, locale, snapshot.preferences.dateFormat];
  const healthQuery = useQuery({ queryKey: healthKey, queryFn: listAccountSendingHealth });
  const health = healthQuery.isError ? [] : (healthQuery.data ?? []);
  useEffect(() => {
    if (healthQuery.errorUpdatedAt > 0) setNotice({ tone: 'error', text: t('accounts.healthLoadFailed') ?? '' });
  }, [healthQuery.errorUpdatedAt, t]);
  // After an action the health is read again; its failure is the action's to report.
  const readHealth = async () => {
    client.setQueryData(healthKey, await listAccountSendingHealth());
  };

  const reread = () => Promise.all([refresh(), readHealth()]);

  const runAction = async (accountId: string, call: () => Promise<unknown>, onSuccess?: () => void) => {
    setBusy(accountId);
    setNotice(null);
    let failure: unknown = null;
    try {
      await call();
      onSuccess?.();
    } catch (error) {
      failure = error;
    }
    try {
      await reread();
    } catch (error) {
      failure ??= error;
    }
    setNotice(failure === null ? { tone: 'success', text: t('accounts.actionCompleted') ?? '' } : { tone: 'error', text: errorText(failure) });
    setBusy(null);
  };

  const connection = (account: AccountRecord, action: ConnectionAction) =>
    void runAction(account.id, () => connectionCalls[action](account.id));

  const remove = (account: AccountRecord) =>
    void runAction(
      account.id,
      () => removeMessagingAccount(account.id),
      () => {
        setRemovalFor(null);
        setDiagnostics((shown) => (shown?.account.id === account.id ? null : shown));
      },
    );

  const showDiagnostics = async (account: AccountRecord) => {
    setBusy(account.id);
    setNotice(null);
    try {
      setDiagnostics(await messagingAccountDiagnostics(account.id));
    } catch {
      setNotice({ tone: 'error', text: t('accounts.diagnosticsFailed') ?? '' });
    } finally {
      setBusy(null);
    }
  };

  const create = async (input: MetaCloudAccountInput) => {
    setBusy(CREATE);
    setNotice(null);
    try {
      try {
        await createMetaCloudAccount(input);
      } catch (error) {
        setNotice({ tone: 'error', text: errorText(error) });
        return;
      }
      setFields(emptyFields());
      setCreateOpen(false);
      try {
        await reread();
        setNotice({ tone: 'success', text: t('accounts.metaCloudConnected') ?? '' });
      } catch (error) {
        setNotice({ tone: 'error', text: errorText(error) });
      }
    } finally {
      setBusy(null);
    }
  };

  return (
    <Stack gap="md">
      <PageHeader
        title={t('nav.waAccounts')}
        subtitle={t('accounts.intro')}
        actions={
          <Button leftSection={<IconCirclePlus size={18} aria-hidden />} onClick={() => setCreateOpen(true)}>
            {t('accounts.add')}
          </Button>
        }
      />
      <Alert role="note" icon={<IconShieldCheck size={18} aria-hidden />}>
        {t('accounts.transportDecisionRequired')}
      </Alert>
      {createOpen ? (
        <CreateAccountPanel
          fields={fields}
          onFieldsChange={setFields}
          creating={busy === CREATE}
          onCreate={create}
          onClose={() => {
            setCreateOpen(false);
            setGuideOpen(false);
          }}
          onOpenGuide={() => setGuideOpen(true)}
          secureStoreAvailable={security.isPending ? undefined : (secureStoreAvailable ?? true)}
        />
      ) : null}
      <CredentialsGuide opened={guideOpen} onClose={() => setGuideOpen(false)} />
      {notice?.tone === 'success' ? (
        <Alert color="green" role="status">
          {notice.text}
        </Alert>
      ) : null}
      {notice?.tone === 'error' ? (
        <Alert color="red" role="alert">
          {notice.text}
        </Alert>
      ) : null}
      <SectionBoundary resetKeys={[accounts]}>
        {accounts.length === 0 ? (
          <Paper withBorder p="xl">
            <Stack align="center" gap="xs">
              <IconMessageCircle size={32} aria-hidden />
              <Text>{t('accounts.empty')}</Text>
            </Stack>
          </Paper>
        ) : (
          <Stack component="ul" gap="md" p={0} m={0} style={{ listStyle: 'none' }}>
            {accounts.map((account) => (
              <AccountCard
                key={account.id}
                account={account}
                health={health.find((h) => h.accountId === account.id)}
                busy={busy === account.id}
                removalAsked={removalFor === account.id}
                onConnection={(action) => connection(account, action)}
                onDiagnostics={() => void showDiagnostics(account)}
                onAskRemoval={() => setRemovalFor(account.id)}
                onWithdrawRemoval={() => setRemovalFor(null)}
                onRemove={() => remove(account)}
              />
            ))}
          </Stack>
        )}
      </SectionBoundary>
      {diagnostics ? <DiagnosticsPanel diagnostics={diagnostics} onClose={() => setDiagnostics(null)} /> : null}
    </Stack>
  );
}
