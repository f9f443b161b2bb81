// The consent page: the counts, the unknown-consent policy, the record and suppress forms, the
// consent history and the suppression register with its audited reversal. One busy flag covers
// the four actions; loads never set it.
import { Alert, Card, Text } from '@mantine/core';
import { useEffect, useRef, useState } from 'react';
import { PageHeader } from '@/components/PageHeader';
import { useApp } from '@/lib/app-context';
import { AppClientError } from '@/lib/commands/errors';
import { usePageText } from '@/lib/use-page-text';
import { CONTACT_SYNC_APPLIED_EVENT } from '@/lib/window-events';
import { recordConsent } from './api/record-consent';
import { reverseSuppression } from './api/reverse-suppression';
import { saveConsentSettings } from './api/save-consent-settings';
import { suppressDestination } from './api/suppress-destination';
import { ActionForms, initialRecord, initialSuppress, type RecordValues, type SuppressValues } from './components/ActionForms';
import { PolicyForm } from './components/PolicyForm';
import { HistoryTable, SuppressionTable, type Reversal } from './components/Registers';
import { SummaryStrip } from './components/SummaryStrip';
import { useConsentData } from './hooks/use-consent-data';
import type { UnknownConsentPolicy } from './types/consent';
import classes from './ConsentPage.module.css';

/** Only the shared error keys are shown; anything else reads as an internal error. */
const errorKeyOf = (error: unknown) =>
  error instanceof AppClientError && error.dto.messageKey.startsWith('errors.') ? error.dto.messageKey : 'errors.internal';

/** An optional text member: left out when empty, else sent as typed. */
const unlessEmpty = (value: string) => (value === '' ? undefined : value);

export function ConsentPage() {
  const { t } = usePageText();
  const { snapshot, refresh } = useApp();
  const [includeRemoved, setIncludeRemoved] = useState(false);
  const [busy, setBusy] = useState(false);
  const [errorKey, setErrorKey] = useState<string | null>(null);
  const [noticeKey, setNoticeKey] = useState<string | null>(null);
  const [policy, setPolicy] = useState<UnknownConsentPolicy>('exclude');
  const [record, setRecord] = useState<RecordValues>(initialRecord);
  const [suppress, setSuppress] = useState<SuppressValues>(initialSuppress);
  const [reversal, setReversal] = useState<Reversal | null>(null);
  const data = useConsentData(
    (dashboard) => setPolicy(dashboard.settings.unknownConsentPolicy),
    (error) => setErrorKey(errorKeyOf(error)),
  );
  const { load } = data;
  const includeRemovedNow = useRef(includeRemoved);
  includeRemovedNow.current = includeRemoved;

  const reload = () => {
    setErrorKey(null);
    return load(includeRemovedNow.current);
  };

  useEffect(() => {
    setErrorKey(null);
    void load(includeRemoved);
  }, [includeRemoved, load]);

  useEffect(() => {
    const onSync = () => {
      setErrorKey(null);
      void load(includeRemovedNow.current);
    };
    window.addEventListener(CONTACT_SYNC_APPLIED_EVENT, onSync);
    return () => window.removeEventListener(CONTACT_SYNC_APPLIED_EVENT, onSync);
  }, [load]);

  // The forms act for the account active in the top bar: consent recorded while B is active is B's.
  const accountId = snapshot.accountContext.activeAccountId;
  const account = snapshot.accounts.find((a) => a.id === accountId) ?? null;

  const act = async (call: () => Promise<unknown>, notice: string): Promise<boolean> => {
    if (busy) return false;
    setBusy(true);
    setErrorKey(null);
    setNoticeKey(null);
    try {
      await call();
      setNoticeKey(notice);
      await reload();
      return true;
    } catch (error) {
      setErrorKey(errorKeyOf(error));
      return false;
    } finally {
      setBusy(false);
    }
  };

  const onSavePolicy = () =>
    void act(async () => {
      await saveConsentSettings(policy);
      await refresh();
    }, 'consent.settingsSaved');

  const onRecord = () => {
    if (!account) return;
    void act(
      () =>
        recordConsent({
          accountId: account.id,
          contactId: unlessEmpty(record.contactId),
          destination: record.destination,
          state: record.state,
          source: record.source,
          notes: unlessEmpty(record.notes),
          provenance: unlessEmpty(record.provenance),
        }),
      'consent.recordSaved',
    );
  };

  const onSuppress = () => {
    if (!account) return;
    void act(
      () =>
        suppressDestination({
          accountId: account.id,
          contactId: unlessEmpty(suppress.contactId),
          destination: suppress.destination,
          reason: suppress.reason,
          source: 'manual',
        }),
      'consent.suppressionSaved',
    );
  };

  const onReverse = async (r: Reversal) => {
    if (!r.confirmed || r.note.trim() === '') return;
    await act(() => reverseSuppression(r.rowId, r.note), 'consent.suppressionReversed');
    setReversal(null);
  };

  const header = <PageHeader title={t('consent.title')} subtitle={t('consent.subtitle')} />;
  // Until the first dashboard arrives there is nothing to show but that it is loading.
  if (data.loading && !data.dashboard) {
    return (
      <>
        {header}
        <Card withBorder padding="lg" aria-busy>
          <Text>{t('common.loading')}</Text>
        </Card>
      </>
    );
  }

  const dashboard = data.dashboard;
  return (
    <div aria-busy={data.loading || undefined}>
      {header}
      {errorKey ? (
        <Alert color="red" role="alert" mb="sm">
          {t(errorKey)}
        </Alert>
      ) : null}
      {noticeKey ? (
        <Alert color="green" role="status" mb="sm">
          {t(noticeKey)}
        </Alert>
      ) : null}
      <SummaryStrip summary={dashboard?.summary} />
      <div className={classes.work}>
        <PolicyForm policy={policy} busy={busy} onChange={setPolicy} onSubmit={onSavePolicy} />
        <ActionForms
          account={account?.displayName ?? null}
          contacts={data.contacts}
          busy={busy}
          record={record}
          suppress={suppress}
          onRecordChange={(change) => setRecord((r) => ({ ...r, ...change }))}
          onSuppressChange={(change) => setSuppress((s) => ({ ...s, ...change }))}
          onRecord={onRecord}
          onSuppress={onSuppress}
        />
      </div>
      <HistoryTable rows={dashboard?.consentRecords ?? []} total={dashboard?.totalConsentRecords ?? 0} />
      <SuppressionTable
        rows={dashboard?.suppressions ?? []}
        includeRemoved={includeRemoved}
        onIncludeRemoved={setIncludeRemoved}
        reversal={reversal}
        busy={busy}
        onReversal={setReversal}
        onReverse={(r) => void onReverse(r)}
      />
    </div>
  );
}
