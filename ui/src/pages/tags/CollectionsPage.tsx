// The tags page: the tags with their colour, category and usage, a search, paging, the form that
// creates and edits a tag, deletion after a confirmation and the membership dialog.
import { Alert, Button, Center, Group, SimpleGrid, Stack, Text, TextInput, ThemeIcon } from '@mantine/core';
import { IconSearch, IconTags } from '@tabler/icons-react';
import { useDeferredValue, useEffect, useState } from 'react';
import { PageHeader } from '@/components/PageHeader';
import { messageKeyText } from '@/lib/errorDisplay';
import { useLatestRequest } from '@/lib/use-latest-request';
import { usePageText } from '@/lib/use-page-text';
import { CONTACT_SYNC_APPLIED_EVENT } from '@/lib/window-events';
import { deleteTag } from './api/delete-tag';
import { listTags } from './api/list-tags';
import { saveTag } from './api/save-tag';
import { DeleteTagDialog } from './components/DeleteTagDialog';
import { MembershipDialog } from './components/MembershipDialog';
import { TagCard } from './components/TagCard';
import { emptyTagForm, TagForm, type TagFormValues } from './components/TagForm';
import type { Tag } from './types/tag';

export const TAG_PAGE_SIZE = 50;

type Target = { id: string; name: string };

export function CollectionsPage() {
  const { t, formatNumber } = usePageText();
  const [search, setSearch] = useState('');
  const deferredSearch = useDeferredValue(search);
  const [page, setPage] = useState(1);
  const [reloads, setReloads] = useState(0);
  const [form, setForm] = useState<TagFormValues>(emptyTagForm);
  const [editing, setEditing] = useState<Tag | null>(null);
  const [membership, setMembership] = useState<Target | null>(null);
  const [deleting, setDeleting] = useState<Target | null>(null);
  const [deleteError, setDeleteError] = useState('');
  const [saving, setSaving] = useState(false);
  const [error, setError] = useState('');
  const [success, setSuccess] = useState('');

  const list = useLatestRequest(
    () => listTags({ search: deferredSearch, includeArchived: false, page, pageSize: TAG_PAGE_SIZE }),
    [deferredSearch, page, reloads],
  );
  const reload = () => setReloads((n) => n + 1);

  // A failed list keeps the cards it had and says why in the page's error line.
  useEffect(() => {
    if (list.error) setError(messageKeyText(list.error, t) ?? '');
  }, [list.error, t]);

  useEffect(() => {
    const onSync = () => setReloads((n) => n + 1);
    window.addEventListener(CONTACT_SYNC_APPLIED_EVENT, onSync);
    return () => window.removeEventListener(CONTACT_SYNC_APPLIED_EVENT, onSync);
  }, []);

  const resetForm = () => {
    setForm(emptyTagForm);
    setEditing(null);
  };

  const onSave = async () => {
    setError('');
    setSuccess('');
    setSaving(true);
    try {
      await saveTag({ ...(editing ? { id: editing.id } : {}), name: form.name, category: form.category, color: form.color });
      resetForm();
      setSuccess(t('collections.saved'));
      reload();
    } catch (failure) {
      setError(messageKeyText(failure, t) ?? '');
    } finally {
      setSaving(false);
    }
  };

  const onDelete = async (target: Target) => {
    setError('');
    setSuccess('');
    setDeleteError('');
    setSaving(true);
    try {
      await deleteTag(target.id);
      setDeleting(null);
      if (editing?.id === target.id) resetForm();
      setSuccess(t('collections.deleted'));
      reload();
    } catch (failure) {
      setDeleteError(messageKeyText(failure, t) ?? '');
    } finally {
      setSaving(false);
    }
  };

  const startEdit = (tag: Tag) => {
    setEditing(tag);
    setForm({ name: tag.name, category: tag.category ?? '', color: tag.color });
  };

  const tags = list.data?.data ?? [];
  const total = list.data?.total ?? 0;
  // The position of the cards on screen, not of the page still loading.
  const shownPage = list.data?.page ?? page;
  const first = (shownPage - 1) * TAG_PAGE_SIZE + 1;
  const last = Math.min(total, shownPage * TAG_PAGE_SIZE);
  return (
    <>
      <PageHeader title={t('nav.tags')} subtitle={t('collections.subtitle')} />
      <TextInput
        type="search"
        mb="md"
        aria-label={t('common.search')}
        placeholder={t('collections.search')}
        leftSection={<IconSearch size={16} aria-hidden />}
        value={search}
        onChange={(e) => {
          setSearch(e.currentTarget.value);
          setPage(1);
        }}
        w={{ base: '100%', xs: 320 }}
      />
      <TagForm
        values={form}
        editing={editing !== null}
        saving={saving}
        onChange={(change) => setForm((current) => ({ ...current, ...change }))}
        onSubmit={() => void onSave()}
        onCancel={resetForm}
      />
      {success ? (
        <Alert color="green" role="status" mb="sm">
          {success}
        </Alert>
      ) : null}
      {error ? (
        <Alert color="red" role="alert" mb="sm">
          {error}
        </Alert>
      ) : null}
      <div aria-busy={list.loading || undefined}>
        {list.loading && !list.data ? (
          <Text py="xl" ta="center">
            {t('common.loading')}
          </Text>
        ) : tags.length === 0 ? (
          <Center py="xl">
            <Stack align="center" gap={4}>
              <ThemeIcon variant="light" size="xl" radius="xl" aria-hidden>
                <IconTags size={24} />
              </ThemeIcon>
              <Text fw={600}>{t('collections.empty')}</Text>
              <Text size="sm" c="dimmed">
                {t('collections.emptyDetail')}
              </Text>
            </Stack>
          </Center>
        ) : (
          <SimpleGrid cols={{ base: 1, xs: 2, md: 3, xl: 4 }} spacing="md">
            {tags.map((tag) => (
              <TagCard
                key={tag.id}
                tag={tag}
                onMembers={(tg) => setMembership({ id: tg.id, name: tg.name })}
                onEdit={startEdit}
                onDelete={(tg) => {
                  setDeleteError('');
                  setDeleting({ id: tg.id, name: tg.name });
                }}
              />
            ))}
          </SimpleGrid>
        )}
      </div>
      {/* The pager stays while a page loads, its buttons off, so the frame does not jump. */}
      {total > 0 ? (
        <Group justify="space-between" mt="md" wrap="wrap">
          <Text size="sm" aria-live="polite">
            {`${formatNumber(first)}–${formatNumber(last)} ${t('contacts.of')} ${formatNumber(total)}`}
          </Text>
          <Group gap="xs">
            <Button variant="default" disabled={list.loading || page <= 1} onClick={() => setPage((p) => p - 1)}>
              {t('contacts.previousPage')}
            </Button>
            <Text size="sm" aria-current="page">
              {formatNumber(shownPage)}
            </Text>
            <Button variant="default" disabled={list.loading || page * TAG_PAGE_SIZE >= total} onClick={() => setPage((p) => p + 1)}>
              {t('contacts.nextPage')}
            </Button>
          </Group>
        </Group>
      ) : null}
      {membership ? (
        <MembershipDialog kind="tag" id={membership.id} name={membership.name} onClose={() => setMembership(null)} onChanged={reload} />
      ) : null}
      {deleting ? (
        <DeleteTagDialog
          name={deleting.name}
          saving={saving}
          error={deleteError}
          onCancel={() => setDeleting(null)}
          onConfirm={() => void onDelete(deleting)}
        />
      ) : null}
    </>
  );
}
