// The dialog in which the user adds active contacts to a tag and removes its members. The
// selection survives search changes, so contacts picked under one search are added with those
// picked under the next.
import { ActionIcon, Button, Checkbox, Group, Modal, SimpleGrid, Stack, Text, TextInput, Title } from '@mantine/core';
import { IconPlus, IconTag, IconTrash } from '@tabler/icons-react';
import { useDeferredValue, useMemo, useState } from 'react';
import { ErrorAlert } from '@/components/ErrorAlert';
import { messageKeyText } from '@/lib/errorDisplay';
import { useLatestRequest } from '@/lib/use-latest-request';
import { usePageText } from '@/lib/use-page-text';
import { changeTagMembership } from '../api/change-tag-membership';
import { listContacts } from '../api/list-contacts';
import { listTagContacts } from '../api/list-tag-contacts';
import type { MembershipAction } from '../types/tag';
import { ContactLine, memberMatches } from './contact-rows';

export interface MembershipDialogProps {
  kind: 'tag';
  id: string;
  name: string;
  onClose: () => void;
  /** After each change of the membership, so that the page refreshes its counts. */
  onChanged: () => void;
}

function Empty({ title, detail }: { title: string; detail?: string }) {
  return (
    <Stack gap={2} py="md" ta="center">
      <Text size="sm" fw={500}>
        {title}
      </Text>
      {detail ? (
        <Text size="xs" c="dimmed">
          {detail}
        </Text>
      ) : null}
    </Stack>
  );
}

export function MembershipDialog({ id, name, onClose, onChanged }: MembershipDialogProps) {
  const { t, formatNumber } = usePageText();
  const [search, setSearch] = useState('');
  const deferredSearch = useDeferredValue(search);
  const [selected, setSelected] = useState<Set<string>>(new Set());
  const [busy, setBusy] = useState(false);
  const [error, setError] = useState('');
  const [reloads, setReloads] = useState(0);

  const contacts = useLatestRequest(() => listContacts(deferredSearch), [deferredSearch]);
  const members = useLatestRequest(() => listTagContacts(id), [id, reloads]);
  const listError = contacts.error ?? members.error;
  const shownError = error || (listError ? (messageKeyText(listError, t) ?? '') : '');

  const memberList = useMemo(() => members.data?.data ?? [], [members.data]);
  const memberIds = useMemo(() => new Set(memberList.map((m) => m.id)), [memberList]);
  const available = (contacts.data?.data ?? []).filter((c) => !memberIds.has(c.id));
  const shownMembers = memberList.filter((m) => memberMatches(m, search));
  const allShownSelected = available.length > 0 && available.every((c) => selected.has(c.id));

  const toggle = (contactId: string, on: boolean) =>
    setSelected((current) => {
      const next = new Set(current);
      if (on) next.add(contactId);
      else next.delete(contactId);
      return next;
    });
  const toggleShown = () =>
    setSelected((current) => {
      const next = new Set(current);
      for (const c of available) if (allShownSelected) next.delete(c.id);
      else next.add(c.id);
      return next;
    });

  const change = async (contactIds: string[], action: MembershipAction) => {
    setBusy(true);
    setError('');
    try {
      await changeTagMembership(id, contactIds, action);
      setSelected(new Set());
      setReloads((n) => n + 1);
      onChanged();
    } catch (failure) {
      setError(messageKeyText(failure, t) ?? '');
    } finally {
      setBusy(false);
    }
  };

  const assigned = `${formatNumber(memberList.length)} ${t('collections.contactsAssigned')}`;
  return (
    <Modal
      opened
      onClose={onClose}
      size="xl"
      closeButtonProps={{ 'aria-label': t('common.close') }}
      title={
        <Group gap="sm" wrap="nowrap" component="span">
          <IconTag size={20} aria-hidden />
          <Stack gap={0} component="span">
            <Title order={2} size="h4" component="span">
              {t('collections.manageContacts')}
            </Title>
            <Text size="sm" c="dimmed" component="span">
              {`${name} · ${assigned}`}
            </Text>
          </Stack>
        </Group>
      }
    >
      <Stack gap="sm">
        <ErrorAlert message={shownError} />
        <TextInput
          data-autofocus
          aria-label={t('collections.searchContacts')}
          placeholder={t('collections.searchContacts')}
          value={search}
          onChange={(e) => setSearch(e.currentTarget.value)}
        />
        <SimpleGrid cols={{ base: 1, sm: 2 }} spacing="md">
          <section aria-label={t('collections.availableContacts')}>
            <Group justify="space-between" mb={4}>
              <Text fw={600}>{t('collections.availableContacts')}</Text>
              <Text size="xs" c="dimmed">{`${formatNumber(available.length)} ${t('collections.contactsShown')}`}</Text>
            </Group>
            {available.length > 0 ? (
              <Checkbox label={t('collections.selectShown')} checked={allShownSelected} onChange={toggleShown} mb={4} />
            ) : null}
            <div style={{ maxHeight: 320, overflowY: 'auto' }}>
              {contacts.loading && !contacts.data ? (
                <Text size="sm">{t('common.loading')}</Text>
              ) : available.length === 0 ? (
                <Empty title={t('collections.noAvailableContacts')} detail={t('collections.noAvailableContactsDetail')} />
              ) : (
                available.map((c) => (
                  <ContactLine
                    key={c.id}
                    contact={c}
                    lead={
                      <Checkbox
                        aria-label={c.displayName}
                        checked={selected.has(c.id)}
                        onChange={(e) => toggle(c.id, e.currentTarget.checked)}
                      />
                    }
                  />
                ))
              )}
            </div>
            <Group justify="space-between" mt="sm">
              <Text size="sm" aria-live="polite">{`${formatNumber(selected.size)} ${t('collections.selected')}`}</Text>
              <Button
                leftSection={<IconPlus size={16} aria-hidden />}
                disabled={busy || selected.size === 0}
                onClick={() => void change([...selected], 'add')}
              >
                {t('collections.addSelected')}
              </Button>
            </Group>
          </section>
          <section aria-label={t('collections.currentMembers')}>
            <Group justify="space-between" mb={4}>
              <Text fw={600}>{t('collections.currentMembers')}</Text>
              <Text size="xs" c="dimmed">{assigned}</Text>
            </Group>
            <div style={{ maxHeight: 360, overflowY: 'auto' }}>
              {members.loading && !members.data ? (
                <Text size="sm">{t('common.loading')}</Text>
              ) : memberList.length === 0 ? (
                <Empty title={t('collections.noMembers')} detail={t('collections.noMembersDetail')} />
              ) : shownMembers.length === 0 ? (
                <Empty title={t('collections.noMatchingMembers')} />
              ) : (
                shownMembers.map((m) => (
                  <ContactLine
                    key={m.id}
                    contact={m}
                    trail={
                      <ActionIcon
                        variant="subtle"
                        color="red"
                        title={t('collections.removeMember')}
                        aria-label={`${t('collections.removeMember')} ${m.displayName}`}
                        disabled={busy}
                        onClick={() => void change([m.id], 'remove')}
                      >
                        <IconTrash size={16} aria-hidden />
                      </ActionIcon>
                    }
                  />
                ))
              )}
            </div>
          </section>
        </SimpleGrid>
        <Group justify="flex-end">
          <Button variant="default" onClick={onClose}>
            {t('common.done')}
          </Button>
        </Group>
      </Stack>
    </Modal>
  );
}
