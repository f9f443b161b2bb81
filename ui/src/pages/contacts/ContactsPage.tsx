// The contacts page: one server page of the list with search, filters, sort and paging, row
// selection with bulk actions, the editor, lifecycle actions, export and the custom fields.
import { Alert, Button, Center, Group, Loader, LoadingOverlay, Menu, Text } from '@mantine/core';
import { useMediaQuery } from '@mantine/hooks';
import { IconChevronDown, IconPlus } from '@tabler/icons-react';
import { useQuery, useQueryClient } from '@tanstack/react-query';
import { useCallback, useEffect, useRef, useState } from 'react';
import { PageHeader } from '@/components/PageHeader';
import { SectionBoundary } from '@/components/section-boundary';
import { useApp } from '@/lib/app-context';
import { messageKeyText } from '@/lib/errorDisplay';
import { archiveContact } from './api/archive-contact';
import { bulkContactAction } from './api/bulk-contact-action';
import { exportContacts } from './api/export-contacts';
import { getContact } from './api/get-contact';
import { listContactCustomFields } from './api/list-contact-custom-fields';
import { listLeadSources } from './api/list-lead-sources';
import { permanentlyDeleteContact } from './api/permanently-delete-contact';
import { contactKeys } from './api/query-keys';
import { restoreContact } from './api/restore-contact';
import { trashContact } from './api/trash-contact';
import { BulkActionBar } from './components/BulkActionBar';
import { ContactEditor } from './components/ContactEditor';
import { ContactFilters } from './components/ContactFilters';
import { ContactPager } from './components/ContactPager';
import { ContactTable, type RowAction, type TableLayout } from './components/ContactTable';
import { CustomFieldManager } from './components/CustomFieldManager';
import { TimelineDialog } from './components/TimelineDialog';
import { useConfirm } from './hooks/useConfirm';
import { useContactList } from './hooks/useContactList';
import { useContactText } from './hooks/useContactText';
import type { BulkAction, ContactRecord, ExportFormat } from './types/contact';
import classes from './ContactsPage.module.css';

const confirmKeys: Partial<Record<RowAction, string>> = {
  archive: 'contacts.confirm.archive',
  trash: 'contacts.confirm.trash',
  delete: 'contacts.confirm.delete',
};
const bulkConfirmKeys: Record<BulkAction, string> = {
  archive: 'contacts.confirm.bulkArchive',
  restore: 'contacts.confirm.bulkRestore',
  trash: 'contacts.confirm.bulkTrash',
  delete: 'contacts.confirm.bulkDelete',
};

/** Below this width company and tags leave the table and the filters fold behind one button. */
const MEDIUM_MAX_WIDTH = 1100;
/** At this width or less each contact is one line (the frame's narrow breakpoint). */
const NARROW_MAX_WIDTH = 760;

export function ContactsPage() {
  const { t, tx, txn } = useContactText();
  const currency = useApp().snapshot.preferences.currency || 'MYR';
  const list = useContactList();
  const { ask, dialog } = useConfirm();
  const client = useQueryClient();
  // Custom fields and active lead sources load on open, after a save and on sync. Each keeps its
  // own answer, so lead sources that fail to load do not take the custom fields with them.
  const fieldsQuery = useQuery({ queryKey: contactKeys.fields(false), queryFn: () => listContactCustomFields(false) });
  const sourcesQuery = useQuery({ queryKey: contactKeys.leadSources, queryFn: listLeadSources });
  const fields = fieldsQuery.data ?? [];
  const sources = sourcesQuery.data ?? [];
  const [failure, setFailure] = useState<string | null>(null);
  const [notice, setNotice] = useState<string | null>(null);
  const [editing, setEditing] = useState<{ contact: ContactRecord | null } | null>(null);
  const [managingFields, setManagingFields] = useState(false);
  const [exporting, setExporting] = useState(false);
  const [timelineFor, setTimelineFor] = useState<ContactRecord | null>(null);
  const { reload, update, toggle, setSelected } = list;
  const medium = useMediaQuery(`(max-width: ${MEDIUM_MAX_WIDTH}px)`, false, { getInitialValueInEffect: false }) ?? false;
  const narrow = useMediaQuery(`(max-width: ${NARROW_MAX_WIDTH}px)`, false, { getInitialValueInEffect: false }) ?? false;
  const layout: TableLayout = narrow ? 'narrow' : medium ? 'medium' : 'wide';

  // When another page arrives the list starts at its top, not where the last one was left.
  const shownPage = list.shownQuery?.page;
  useEffect(() => {
    if (shownPage !== undefined) window.scrollTo({ top: 0 });
  }, [shownPage]);

  const reloadMeta = () => {
    void client.invalidateQueries({ queryKey: contactKeys.fields(false) });
    void client.invalidateQueries({ queryKey: contactKeys.leadSources });
  };

  const metaFailedAt = Math.max(fieldsQuery.errorUpdatedAt, sourcesQuery.errorUpdatedAt);
  useEffect(() => {
    if (metaFailedAt > 0) setFailure(t('errors.database'));
  }, [metaFailedAt, t]);

  const attempt = async (action: () => Promise<unknown>, done?: string) => {
    setFailure(null);
    setNotice(null);
    try {
      await action();
      if (done) setNotice(done);
      return true;
    } catch (error) {
      setFailure(messageKeyText(error, t) ?? null);
      return false;
    }
  };

  const runRowAction = async (action: RowAction, contact: ContactRecord) => {
    if (action === 'timeline') {
      setTimelineFor(contact);
      return;
    }
    if (action === 'edit') {
      await attempt(async () => setEditing({ contact: await getContact(contact.id) }));
      return;
    }
    const confirmKey = confirmKeys[action];
    if (confirmKey && !(await ask(tx(confirmKey, { name: contact.displayName })))) return;
    const run = {
      archive: () => archiveContact(contact.id),
      restore: () => restoreContact(contact.id),
      trash: () => trashContact(contact.id),
      delete: () => permanentlyDeleteContact(contact.id),
    }[action];
    if (await attempt(run, tx(`contacts.done.${action}`, { name: contact.displayName }))) reload(false);
  };

  const onBulk = async (action: BulkAction) => {
    const ids = [...list.selected];
    if (!(await ask(txn(bulkConfirmKeys[action], ids.length)))) return;
    let affected = 0;
    const ok = await attempt(async () => {
      affected = (await bulkContactAction(ids, action)).affected;
    });
    if (ok) {
      setNotice(txn('contacts.bulkDone', affected));
      reload(true);
    }
  };

  // The back end writes the file in one call; the page says that it is working until the answer.
  const onExport = async (format: ExportFormat) => {
    setExporting(true);
    try {
      await attempt(async () => {
        const result = await exportContacts(list.query, [...list.selected], format);
        setNotice(
          result.cancelled ? t('contacts.exportCancelled') : txn('contacts.exportDone', result.rows, { fileName: result.fileName }),
        );
      });
    } finally {
      setExporting(false);
    }
  };

  const rows = list.page?.data ?? [];
  const view = list.filters.lifecycleState;
  // The memoised table keeps its props stable between renders of the page.
  const latestRowAction = useRef(runRowAction);
  latestRowAction.current = runRowAction;
  const onRowAction = useCallback((action: RowAction, contact: ContactRecord) => void latestRowAction.current(action, contact), []);
  const onToggleAll = useCallback(
    (on: boolean) =>
      setSelected((current) => {
        const next = new Set(current);
        for (const row of rows) if (on) next.add(row.id);
        else next.delete(row.id);
        return next;
      }),
    [rows, setSelected],
  );

  return (
    <>
      <PageHeader
        title={t('nav.contacts')}
        subtitle={t('contacts.subtitle')}
        actions={
          <>
            <Button variant="default" onClick={() => setManagingFields(true)}>
              {t('contacts.fields.manage')}
            </Button>
            <Menu position="bottom-end">
              <Menu.Target>
                <Button variant="default" rightSection={<IconChevronDown size={16} />} loading={exporting}>
                  {t('contacts.export')}
                </Button>
              </Menu.Target>
              <Menu.Dropdown>
                <Menu.Item onClick={() => void onExport('csv')}>{t('contacts.exportCsv')}</Menu.Item>
                <Menu.Item onClick={() => void onExport('txt')}>{t('contacts.exportTsv')}</Menu.Item>
              </Menu.Dropdown>
            </Menu>
            <Button leftSection={<IconPlus size={16} />} onClick={() => setEditing({ contact: null })}>
              {t('contacts.newContact')}
            </Button>
          </>
        }
      />
      {failure ? (
        <Alert color="red" role="alert" mb="sm" withCloseButton onClose={() => setFailure(null)}>
          {failure}
        </Alert>
      ) : null}
      <div role="status">
        {exporting ? <Text mb="sm">{t('contacts.exporting')}</Text> : null}
        {notice ? <Alert color="green" mb="sm">{notice}</Alert> : null}
      </div>
      <ContactFilters filters={list.filters} sources={sources} onChange={update} folded={medium} />
      {list.error ? (
        <Alert color="red" role="alert" mb="sm">
          <Group justify="space-between" gap="sm">
            {/* A failed reload after a sync reads as a database failure, whatever its code. */}
            <span>{list.reloadedBySync ? t('errors.database') : messageKeyText(list.error, t)}</span>
            <Button size="xs" variant="white" color="red" onClick={list.retry} loading={list.loading}>
              {t('common.retry')}
            </Button>
          </Group>
        </Alert>
      ) : null}
      <div className={classes.list} aria-busy={list.loading || undefined}>
        <LoadingOverlay
          visible={list.loading && list.page !== null}
          zIndex={2}
          overlayProps={{ blur: 0 }}
          loaderProps={{ 'aria-label': t('common.loading') }}
        />
        <SectionBoundary resetKeys={[list.page]}>
          {list.loading && !list.page ? (
            <Center py="xl">
              <Loader aria-label={t('common.loading')} />
            </Center>
          ) : rows.length === 0 && !list.error ? (
            <Text c="dimmed" py="xl" ta="center">
              {t('contacts.empty')}
            </Text>
          ) : (
            <ContactTable
              rows={rows}
              view={view}
              layout={layout}
              selected={list.selected}
              onToggle={toggle}
              onToggleAll={onToggleAll}
              onAction={onRowAction}
            />
          )}
        </SectionBoundary>
      </div>
      {list.page && list.shownQuery ? (
        <div className={classes.footerBar}>
          {list.selected.size > 0 ? (
            <BulkActionBar
              count={list.selected.size}
              view={view}
              onAction={(action) => void onBulk(action)}
              onClear={() => setSelected(new Set())}
            />
          ) : null}
          {/* The position of the page on screen, not of the one still loading. */}
          <ContactPager
            page={list.shownQuery.page}
            pageSize={list.shownQuery.pageSize}
            total={list.page.total}
            busy={list.loading}
            onPage={(page) => update({ page })}
            onPageSize={(pageSize) => update({ pageSize })}
          />
        </div>
      ) : null}
      <ContactEditor
        opened={editing !== null}
        contact={editing?.contact ?? null}
        fields={fields}
        sources={sources}
        currency={currency}
        onClose={() => setEditing(null)}
        ask={ask}
        onSaved={(saved) => {
          setEditing(null);
          setNotice(tx('contacts.saved', { name: saved.displayName }));
          reload(false);
          reloadMeta();
        }}
      />
      <TimelineDialog contact={timelineFor} onClose={() => setTimelineFor(null)} />
      <CustomFieldManager opened={managingFields} onClose={() => setManagingFields(false)} onChanged={reloadMeta} ask={ask} />
      {dialog}
    </>
  );
}
