// The occasions page: the rules of the active account (automations), the coming per-contact
// sends (upcoming) and the run history, with the five-step editor. It loads when it opens, when
// the account or a filter changes, after each change it makes and when contact sync applied
// changes; it never polls.
import { Alert, Button, Card, Group, Modal, Stack, Tabs, Text } from '@mantine/core';
import { IconPlus } from '@tabler/icons-react';
import { useDeferredValue, useEffect, useRef, useState } from 'react';
import { PageHeader } from '@/components/PageHeader';
import { useApp } from '@/lib/app-context';
import { detailOrFixedKeyText } from '@/lib/errorDisplay';
import { usePageText } from '@/lib/use-page-text';
import { CONTACT_SYNC_APPLIED_EVENT } from '@/lib/window-events';
import { controlOccasion } from './api/control-occasion';
import { getOccasion } from './api/get-occasion';
import { skipOccasion } from './api/skip-occasion';
import { AutomationsTab, type RowAction } from './components/AutomationsTab';
import { activeAccountOf, canCreate, newOccasionInput } from './components/editor-model';
import { HistoryTab } from './components/HistoryTab';
import { OccasionEditor } from './components/OccasionEditor';
import { UpcomingTab, upcomingKey } from './components/UpcomingTab';
import { useOccasionsData } from './hooks/use-occasions-data';
import type { OccasionRule, SaveOccasionInput, UpcomingOccasion } from './types/occasion';

type Tab = 'automations' | 'upcoming' | 'history';

export function OccasionsPage() {
  const { t } = usePageText();
  const { snapshot, setRoute } = useApp();
  const accountId = activeAccountOf(snapshot);
  const creatable = canCreate(snapshot);
  const [tab, setTab] = useState<Tab>('automations');
  const [search, setSearch] = useState('');
  const deferredSearch = useDeferredValue(search);
  const [status, setStatus] = useState('all');
  const [occasionType, setOccasionType] = useState('all');
  const [range, setRange] = useState(30);
  const [editorInput, setEditorInput] = useState<SaveOccasionInput | null>(null);
  const [pendingDelete, setPendingDelete] = useState<OccasionRule | null>(null);
  const [skipping, setSkipping] = useState<string | null>(null);
  const [actionError, setActionError] = useState('');
  const { data, error, loading, reload } = useOccasionsData({ accountId, search: deferredSearch, status, occasionType, range });

  const reloadRef = useRef(reload);
  reloadRef.current = reload;
  useEffect(() => {
    const onSync = () => void reloadRef.current();
    window.addEventListener(CONTACT_SYNC_APPLIED_EVENT, onSync);
    return () => window.removeEventListener(CONTACT_SYNC_APPLIED_EVENT, onSync);
  }, []);

  const loadError = error ? (detailOrFixedKeyText(error, t, 'errors.database') ?? '') : '';
  const shownError = actionError || loadError;

  const act = async (call: () => Promise<unknown>) => {
    setActionError('');
    try {
      await call();
      await reload();
    } catch (failure) {
      setActionError(detailOrFixedKeyText(failure, t, 'errors.internal') ?? '');
    }
  };

  const onAction = (action: RowAction, rule: OccasionRule) => {
    if (action === 'history') return setTab('history');
    if (action === 'delete') return setPendingDelete(rule);
    if (action === 'edit') {
      setActionError('');
      getOccasion(rule.id).then(setEditorInput, (failure: unknown) =>
        setActionError(detailOrFixedKeyText(failure, t, 'errors.internal') ?? ''),
      );
      return;
    }
    void act(() => controlOccasion(rule.id, action));
  };

  const confirmDelete = () => {
    const rule = pendingDelete;
    setPendingDelete(null);
    if (rule) void act(() => controlOccasion(rule.id, 'delete'));
  };

  const onSkip = async (item: UpcomingOccasion) => {
    setSkipping(upcomingKey(item));
    await act(() => skipOccasion(item));
    setSkipping(null);
  };

  const openNew = () => setEditorInput(newOccasionInput(snapshot));
  const createButton = (
    <Button leftSection={<IconPlus size={16} aria-hidden />} disabled={!creatable} onClick={openNew}>
      {t('occasions.create')}
    </Button>
  );

  return (
    <Stack gap="md" aria-busy={loading || undefined}>
      <PageHeader title={t('occasions.title')} subtitle={t('occasions.subtitle')} actions={createButton} />
      {shownError ? (
        <Alert color="red" role="alert">
          <Group justify="space-between" wrap="wrap">
            <Text size="sm">{shownError}</Text>
            {!actionError ? (
              <Button size="xs" variant="default" onClick={() => void reload()} loading={loading}>
                {t('common.retry')}
              </Button>
            ) : null}
          </Group>
        </Alert>
      ) : null}
      <Tabs value={tab} onChange={(value) => value && setTab(value as Tab)} keepMounted={false}>
        <Tabs.List mb="md">
          <Tabs.Tab value="automations">{t('occasions.tab.automations')}</Tabs.Tab>
          <Tabs.Tab value="upcoming">{t('occasions.tab.upcoming')}</Tabs.Tab>
          <Tabs.Tab value="history">{t('occasions.tab.history')}</Tabs.Tab>
        </Tabs.List>
        <Card withBorder padding="sm" mb="md">
          <Text fw={600} size="sm">
            {t('occasions.runtimeTitle')}
          </Text>
          <Text size="sm">{t('occasions.runtimeHelp')}</Text>
        </Card>
        {loading && !data.rules ? (
          <Card withBorder padding="lg" aria-busy>
            <Text>{t('common.loading')}</Text>
          </Card>
        ) : null}
        <Tabs.Panel value="automations">
          {data.rules || !loading ? (
            <AutomationsTab
              rules={data.rules?.data}
              summary={data.rules?.summary}
              loading={loading}
              search={search}
              status={status}
              occasionType={occasionType}
              canCreate={creatable}
              onSearch={setSearch}
              onStatus={setStatus}
              onType={setOccasionType}
              onCreate={openNew}
              onAction={onAction}
            />
          ) : null}
        </Tabs.Panel>
        <Tabs.Panel value="upcoming">
          <UpcomingTab items={data.upcoming} range={range} skipping={skipping} onRange={setRange} onSkip={(item) => void onSkip(item)} />
        </Tabs.Panel>
        <Tabs.Panel value="history">
          <HistoryTab runs={data.runs} />
        </Tabs.Panel>
      </Tabs>
      {editorInput ? (
        <OccasionEditor
          input={editorInput}
          accounts={snapshot.accounts}
          tags={data.tags ?? []}
          templates={data.templates ?? []}
          contacts={data.contacts ?? []}
          dateFields={data.dateFields ?? []}
          onClose={() => setEditorInput(null)}
          onSaved={() => {
            setEditorInput(null);
            void reload();
          }}
          onOpenTemplates={() => {
            setEditorInput(null);
            setRoute('templates');
          }}
        />
      ) : null}
      <Modal
        opened={pendingDelete !== null}
        onClose={() => setPendingDelete(null)}
        title={t('common.delete')}
        closeButtonProps={{ 'aria-label': t('common.close') }}
      >
        <Text>{t('occasions.deleteConfirm')}</Text>
        <Group justify="flex-end" mt="md">
          <Button variant="default" onClick={() => setPendingDelete(null)}>
            {t('common.cancel')}
          </Button>
          <Button color="red" onClick={confirmDelete}>
            {t('common.delete')}
          </Button>
        </Group>
      </Modal>
    </Stack>
  );
}
