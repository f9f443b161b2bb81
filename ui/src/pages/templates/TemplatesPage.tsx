// The templates page: the library of the active account's templates, one editor for a new or an
// existing template, Meta synchronisation and submission, archive, permanent delete and the
// import of reusable attachments. Everything shown is reloaded from the back end.
import { Button, Group, Loader, Stack, Text } from '@mantine/core';
import { IconExternalLink, IconPlus, IconRefresh } from '@tabler/icons-react';
import { useCallback, useDeferredValue, useEffect, useRef, useState } from 'react';
import { ErrorAlert } from '@/components/ErrorAlert';
import { PageHeader } from '@/components/PageHeader';
import { useI18n } from '@/i18n/I18nProvider';
import { useApp } from '@/lib/app-context';
import { detailOrMessageKeyText } from '@/lib/errorDisplay';
import { hasBodyBoundaryVariable } from '@/lib/meta-template/model';
import { openExternal } from '@/lib/openExternal';
import { CONTACT_SYNC_APPLIED_EVENT } from '@/lib/window-events';
import { archiveReplyTemplate } from './api/archive-reply-template';
import { deleteReplyTemplate } from './api/delete-reply-template';
import { importReusableAttachment } from './api/import-reusable-attachment';
import { listContactCustomFields } from './api/list-contact-custom-fields';
import { listReusableAttachments } from './api/list-reusable-attachments';
import { saveReplyTemplate } from './api/save-reply-template';
import { submitMetaTemplate } from './api/submit-meta-template';
import { syncMetaTemplates } from './api/sync-meta-templates';
import { updateTemplateMapping } from './api/update-template-mapping';
import { DeleteTemplateDialog } from './components/DeleteTemplateDialog';
import { formFromRecord, newTemplateForm } from './components/template-form';
import { TemplateEditorView } from './components/TemplateEditorView';
import { TemplateList } from './components/TemplateList';
import { useTemplateList } from './hooks/useTemplateList';
import { useTemplateText } from './hooks/useTemplateText';
import type { CustomFieldDefinition, ReplyTemplateRecord, ReusableAttachment, TemplateForm } from './types/template';

/** Meta's page for managing WhatsApp message templates. */
export const META_TEMPLATE_MANAGER_URL = 'https://business.facebook.com/wa/manage/message-templates/';

export function TemplatesPage() {
  const { snapshot } = useApp();
  const { locale } = useI18n();
  const { t, tx } = useTemplateText();
  const activeAccountId = snapshot.accountContext.activeAccountId ?? null;

  const [editorOpen, setEditorOpen] = useState(false);
  const [selectedId, setSelectedId] = useState<string | null>(null);
  const [form, setForm] = useState<TemplateForm>(() => newTemplateForm());
  const [search, setSearch] = useState('');
  const deferredSearch = useDeferredValue(search);
  const [category, setCategory] = useState('');
  const [showArchived, setShowArchived] = useState(false);
  const [customFields, setCustomFields] = useState<CustomFieldDefinition[]>([]);
  const [attachments, setAttachments] = useState<ReusableAttachment[]>([]);
  const [appId, setAppId] = useState('');
  const [busy, setBusy] = useState({ submitting: false, saving: false, syncing: false, deleting: false, importing: false });
  const [pendingDelete, setPendingDelete] = useState<ReplyTemplateRecord | null>(null);
  const [error, setError] = useState('');
  const [status, setStatus] = useState('');
  const lastAutoSynced = useRef<string | null>(null);
  const searchRef = useRef<HTMLInputElement>(null);
  const mounted = useRef(true);
  useEffect(() => {
    mounted.current = true;
    return () => {
      mounted.current = false;
    };
  }, []);

  const showError = useCallback((failure: unknown) => {
    if (mounted.current) setError(detailOrMessageKeyText(failure, (key) => t(key)) ?? '');
  }, [t]);
  const flag = (name: keyof typeof busy, on: boolean) => {
    if (mounted.current) setBusy((b) => ({ ...b, [name]: on }));
  };
  /** Runs an action under its busy flag, clearing the error (and the status unless kept) first; a failure shows. */
  const busyWhile = async (name: keyof typeof busy, action: () => Promise<void>, { keepStatus = false } = {}) => {
    flag(name, true);
    setError('');
    if (!keepStatus) setStatus('');
    try {
      await action();
    } catch (failure) {
      showError(failure);
    } finally {
      flag(name, false);
    }
  };

  const { result, reload } = useTemplateList(
    {
      kind: 'template',
      ...(activeAccountId ? { accountId: activeAccountId } : {}),
      ...(deferredSearch ? { search: deferredSearch } : {}),
      ...(category ? { category } : {}),
      includeArchived: showArchived,
      page: 1,
      pageSize: 50,
    },
    showError,
    () => setError(''),
  );
  // A change of language reloads the list as well.
  const reloadRef = useRef(reload);
  reloadRef.current = reload;
  const firstLocale = useRef(locale);
  useEffect(() => {
    if (firstLocale.current === locale) return;
    firstLocale.current = locale;
    void reloadRef.current();
  }, [locale]);

  const loadLibraries = useCallback(async () => {
    try {
      const [fields, files] = await Promise.all([listContactCustomFields(), listReusableAttachments()]);
      if (!mounted.current) return;
      setCustomFields(fields);
      setAttachments(files);
    } catch (failure) {
      showError(failure);
    }
  }, [showError]);
  useEffect(() => {
    void loadLibraries();
  }, [loadLibraries, locale]);

  // The account active on entry, and every later different one, is synchronised once.
  useEffect(() => {
    if (!activeAccountId || activeAccountId === lastAutoSynced.current) return;
    lastAutoSynced.current = activeAccountId;
    flag('syncing', true);
    syncMetaTemplates(activeAccountId)
      .then(() => reloadRef.current())
      .catch(showError)
      .finally(() => flag('syncing', false));
  }, [activeAccountId, showError]);

  useEffect(() => {
    const onSync = () => {
      void reloadRef.current();
      listContactCustomFields()
        .then((fields) => mounted.current && setCustomFields(fields))
        .catch(() => undefined);
    };
    window.addEventListener(CONTACT_SYNC_APPLIED_EVENT, onSync);
    return () => window.removeEventListener(CONTACT_SYNC_APPLIED_EVENT, onSync);
  }, []);

  useEffect(() => {
    if (editorOpen) return;
    const onKey = (event: KeyboardEvent) => {
      if (event.key !== '/' || event.ctrlKey || event.metaKey) return;
      const target = event.target as HTMLElement | null;
      if (target?.closest('input, textarea, select, [role="combobox"], [role="listbox"]')) return;
      event.preventDefault();
      searchRef.current?.focus();
    };
    window.addEventListener('keydown', onKey);
    return () => window.removeEventListener('keydown', onKey);
  }, [editorOpen]);

  const selected = result?.data.find((record) => record.id === selectedId);
  const closeEditor = () => {
    setEditorOpen(false);
    setSelectedId(null);
    setForm(newTemplateForm());
  };
  const adopt = (record: ReplyTemplateRecord) => {
    setSelectedId(record.id);
    setForm(formFromRecord(record));
  };

  const openNew = () => {
    setSelectedId(null);
    setForm(newTemplateForm(activeAccountId));
    setEditorOpen(true);
    setError('');
    setStatus('');
  };
  const openRecord = (record: ReplyTemplateRecord) => {
    adopt(record);
    setEditorOpen(true);
    setError('');
    setStatus('');
  };

  const save = async () => {
    await busyWhile('saving', async () => {
      if (selected?.metaTemplateId) {
        adopt(
          await updateTemplateMapping({
            id: selected.id,
            metaTemplateConfig: form.metaTemplateConfig,
            attachmentId: form.attachmentId ?? '',
          }),
        );
        setStatus(t('templates.mappingUpdated'));
      } else {
        const { attachmentId, accountId: _stored, ...rest } = form;
        adopt(
          await saveReplyTemplate({
            ...rest,
            ...(activeAccountId ? { accountId: activeAccountId } : {}),
            ...(attachmentId ? { attachmentId } : {}),
            reviewStatus: 'draft',
          }),
        );
        setStatus(t('templates.saved'));
      }
      await reload();
    });
  };

  const submit = async () => {
    if (!activeAccountId) return setError(t('templates.accountRequired'));
    if (hasBodyBoundaryVariable(form.body)) return setError(t('templates.bodyVariableBoundaryError'));
    await busyWhile('submitting', async () => {
      const { attachmentId, reviewStatus: _review, ...rest } = form;
      const trimmedAppId = appId.trim();
      await submitMetaTemplate({
        accountId: activeAccountId,
        ...(trimmedAppId ? { appId: trimmedAppId } : {}),
        template: { ...rest, accountId: activeAccountId, kind: 'template', ...(attachmentId ? { attachmentId } : {}) },
    });
    setStatus(t('templates.submitted'));
    await reload();
    closeEditor();
    });
  };

  const sync = async () => {
    if (!activeAccountId) return setError(t('templates.accountRequired'));
    await busyWhile('syncing', async () => {
      const counts = await syncMetaTemplates(activeAccountId);
      setStatus(tx('templates.syncComplete', { imported: counts.imported, updated: counts.updated }));
      await reload();
    });
  };

  const archive = async (record: ReplyTemplateRecord) => {
    if (!window.confirm(t('templates.archiveConfirm'))) return;
    try {
      await archiveReplyTemplate(record.id, record.kind);
      if (editorOpen && selectedId === record.id) closeEditor();
      setStatus(t('templates.archived'));
      await reload();
    } catch (failure) {
      showError(failure);
    }
  };

  const confirmDelete = async () => {
    if (!pendingDelete) return;
    await busyWhile('deleting', async () => {
      await deleteReplyTemplate(pendingDelete.id, pendingDelete.kind);
      if (editorOpen && selectedId === pendingDelete.id) closeEditor();
      setStatus(t('templates.deleted'));
      setPendingDelete(null);
      await reload();
    }, { keepStatus: true });
  };

  const importFile = async () => {
    await busyWhile('importing', async () => {
      const record = await importReusableAttachment();
      if (record) {
        setAttachments((list) => [record, ...list.filter((entry) => entry.id !== record.id)]);
        setForm((f) => ({ ...f, attachmentId: record.id }));
        setStatus(t('templates.attachmentImported'));
      }
    }, { keepStatus: true });
  };

  const actions = editorOpen ? (
    <Button
      variant="default"
      onClick={() => {
        closeEditor();
        setError('');
      }}
    >
      {t('common.back')}
    </Button>
  ) : (
    <Group gap="xs">
      <Button
        variant="default"
        leftSection={busy.syncing ? <Loader size={14} /> : <IconRefresh size={16} aria-hidden />}
        disabled={busy.syncing || !activeAccountId}
        onClick={() => void sync()}
      >
        {busy.syncing ? t('templates.syncing') : t('templates.syncFromMeta')}
      </Button>
      <Button
        variant="default"
        leftSection={<IconExternalLink size={16} aria-hidden />}
        onClick={() => void openExternal(META_TEMPLATE_MANAGER_URL)}
      >
        {t('templates.openMetaTemplate')}
      </Button>
      <Button leftSection={<IconPlus size={16} aria-hidden />} disabled={!activeAccountId} onClick={openNew}>
        {t('templates.newTemplate')}
      </Button>
    </Group>
  );

  return (
    <Stack gap="md">
      <PageHeader title={t('templates.title')} subtitle={t('templates.variables')} actions={actions} />
      <ErrorAlert message={error} />
      {status && (
        <Text role="status" c="green.8" fw={500}>
          {status}
        </Text>
      )}
      {editorOpen ? (
        <TemplateEditorView
          form={form}
          selected={selected}
          hasSelection={selectedId !== null}
          busy={busy}
          customFields={customFields}
          attachments={attachments}
          appId={appId}
          onAppIdChange={setAppId}
          onFormChange={(change) => setForm(change)}
          onSave={() => void save()}
          onSubmit={() => void submit()}
          onCancel={() => {
            closeEditor();
            setError('');
          }}
          onArchive={(record) => void archive(record)}
          onDelete={setPendingDelete}
          onImport={() => void importFile()}
        />
      ) : (
        <TemplateList
          result={result}
          search={search}
          category={category}
          showArchived={showArchived}
          searchRef={searchRef}
          onSearch={setSearch}
          onCategory={setCategory}
          onShowArchived={setShowArchived}
          onEdit={openRecord}
          onArchive={(record) => void archive(record)}
          onDelete={setPendingDelete}
        />
      )}
      <DeleteTemplateDialog
        template={pendingDelete}
        deleting={busy.deleting}
        onCancel={() => setPendingDelete(null)}
        onConfirm={() => void confirmDelete()}
      />
    </Stack>
  );
}
