// The library: search, category filter, archived switch and one row per template.
import {
  ActionIcon,
  Button,
  Group,
  Kbd,
  NativeSelect,
  Stack,
  Switch,
  Table,
  Text,
  TextInput,
  Title,
} from '@mantine/core';
import { IconArchive, IconPaperclip, IconSearch, IconTrash } from '@tabler/icons-react';
import type { RefObject } from 'react';
import { ListTable } from '@/components/ListTable';
import { StatusPill } from '@/components/StatusPill';
import { useTemplateText } from '../hooks/useTemplateText';
import type { ReplyTemplatePage, ReplyTemplateRecord } from '../types/template';
import { metaStatusOf, metaStatusTone } from './template-form';

export interface TemplateListProps {
  result: ReplyTemplatePage | undefined;
  search: string;
  category: string;
  showArchived: boolean;
  searchRef: RefObject<HTMLInputElement | null>;
  onSearch: (text: string) => void;
  onCategory: (category: string) => void;
  onShowArchived: (show: boolean) => void;
  onEdit: (record: ReplyTemplateRecord) => void;
  onArchive: (record: ReplyTemplateRecord) => void;
  onDelete: (record: ReplyTemplateRecord) => void;
}

export function TemplateList(props: TemplateListProps) {
  const { result, search, category, showArchived, searchRef } = props;
  const { t, formatDate } = useTemplateText();
  const records = result?.data ?? [];
  return (
    <Stack component="section" aria-labelledby="templates-library" gap="sm">
      <Title order={2} id="templates-library">
        {t('templates.library')}
      </Title>
      <Group align="flex-end" wrap="wrap">
        <TextInput
          ref={searchRef}
          type="search"
          label={t('templates.search')}
          placeholder={t('templates.search')}
          leftSection={<IconSearch size={16} aria-hidden />}
          rightSection={<Kbd size="xs">/</Kbd>}
          value={search}
          onChange={(event) => props.onSearch(event.currentTarget.value)}
        />
        <NativeSelect
          label={t('templates.filterCategory')}
          data={[{ value: '', label: t('templates.allCategories') }, ...(result?.categories ?? [])]}
          value={category}
          onChange={(event) => props.onCategory(event.currentTarget.value)}
        />
        <Switch
          label={t('templates.showArchived')}
          checked={showArchived}
          onChange={(event) => props.onShowArchived(event.currentTarget.checked)}
        />
      </Group>
      {result && records.length === 0 ? (
        <Stack gap={2} py="lg" align="center">
          <Text fw={600}>{t('templates.empty')}</Text>
          <Text c="dimmed" size="sm">
            {t('templates.emptyDetail')}
          </Text>
        </Stack>
      ) : (
        <ListTable
          minWidth={720}
          striped
          headings={[t('templates.name'), t('templates.body'), t('templates.reviewStatus'), t('templates.updated')]}
          actionsLabel={t('common.actions')}
        >
          {records.map((record) => {
            const status = metaStatusOf(record);
            return (
              <Table.Tr key={record.id}>
                <Table.Td>
                  <Text fw={500}>{record.name}</Text>
                  {record.attachment && (
                    <Group gap={4} c="dimmed">
                      <IconPaperclip size={14} aria-hidden />
                      <Text size="xs">{record.attachment.fileName}</Text>
                    </Group>
                  )}
                </Table.Td>
                <Table.Td>
                  <Text size="sm" lineClamp={2}>
                    {record.body}
                  </Text>
                </Table.Td>
                <Table.Td>
                  {record.archivedAt !== null ? (
                    <StatusPill tone="neutral">{t('templates.archived')}</StatusPill>
                  ) : (
                    <StatusPill tone={metaStatusTone(status)}>{t(`templates.metaStatus.${status}`)}</StatusPill>
                  )}
                </Table.Td>
                <Table.Td>{formatDate(record.updatedAt)}</Table.Td>
                <Table.Td>
                  <Group gap={4} wrap="nowrap">
                    <ActionIcon
                      variant="subtle"
                      title={t('templates.archive')}
                      aria-label={`${t('templates.archive')} ${record.name}`}
                      disabled={record.archivedAt !== null}
                      onClick={() => props.onArchive(record)}
                    >
                      <IconArchive size={16} aria-hidden />
                    </ActionIcon>
                    <Button variant="light" size="xs" onClick={() => props.onEdit(record)}>
                      {t('common.edit')}
                    </Button>
                    <ActionIcon
                      variant="subtle"
                      color="red"
                      title={t('common.delete')}
                      aria-label={`${t('common.delete')} ${record.name}`}
                      onClick={() => props.onDelete(record)}
                    >
                      <IconTrash size={16} aria-hidden />
                    </ActionIcon>
                  </Group>
                </Table.Td>
              </Table.Tr>
            );
          })}
        </ListTable>
      )}
      {result && result.total > records.length && (
        <Text size="sm" c="dimmed">
          {t('templates.boundedResults')}
        </Text>
      )}
    </Stack>
  );
}
