// The rules of the active account: the three counts, the search and filters, and the table with
// each rule's menu. An empty list offers the create button instead of an empty table.
import { ActionIcon, Button, Card, Group, Menu, NativeSelect, SimpleGrid, Stack, Table, Text, TextInput } from '@mantine/core';
import { IconDots, IconPlus, IconSearch } from '@tabler/icons-react';
import { EmptyState } from '@/components/EmptyState';
import { ListTable } from '@/components/ListTable';
import { StatusPill } from '@/components/StatusPill';
import { interpolate } from '@/i18n/format';
import { metaLanguageName } from '@/lib/meta-template/model';
import { usePageText } from '@/lib/use-page-text';
import type { OccasionRule, OccasionSummary, RuleAction } from '../types/occasion';
import { formatInstant, OCCASION_TYPES, statusTone } from './editor-model';

export type RowAction = RuleAction | 'edit' | 'history';

export interface AutomationsTabProps {
  rules: OccasionRule[] | undefined;
  summary: OccasionSummary | undefined;
  loading: boolean;
  search: string;
  status: string;
  occasionType: string;
  canCreate: boolean;
  onSearch: (value: string) => void;
  onStatus: (value: string) => void;
  onType: (value: string) => void;
  onCreate: () => void;
  onAction: (action: RowAction, rule: OccasionRule) => void;
}

/** The menu of a rule, in order; Pause for an active rule, else Activate. */
const menuOf = (rule: OccasionRule): Array<{ action: RowAction; key: string }> => [
  { action: 'edit', key: 'common.edit' },
  rule.status === 'active'
    ? { action: 'pause', key: 'occasions.pause' }
    : { action: rule.status === 'paused' ? 'resume' : 'activate', key: 'occasions.activate' },
  { action: 'clone', key: 'common.clone' },
  { action: 'history', key: 'occasions.viewHistory' },
  { action: 'archive', key: 'common.archive' },
  { action: 'delete', key: 'common.delete' },
];

export function AutomationsTab(props: AutomationsTabProps) {
  const { t, locale } = usePageText();
  const { rules, summary } = props;
  const tiles: Array<[string, number]> = [
    ['occasions.active', summary?.active ?? 0],
    ['occasions.next30Days', summary?.upcoming30Days ?? 0],
    ['occasions.attention', summary?.attention ?? 0],
  ];
  const audience = (rule: OccasionRule) => {
    const { contactIds, tagIds } = rule.audience;
    return {
      main: contactIds.length > 0 ? interpolate(t('occasions.selected'), { count: contactIds.length }) : t('occasions.allMatching'),
      second: tagIds.length > 0 ? interpolate(t('occasions.tags'), { count: tagIds.length }) : t('occasions.consentOptedIn'),
    };
  };

  return (
    <Stack gap="md">
      <SimpleGrid cols={{ base: 1, sm: 3 }}>
        {tiles.map(([key, value]) => (
          <Card key={key} withBorder padding="md">
            <Text size="sm">{t(key)}</Text>
            <Text fw={700} size="xl">
              {value}
            </Text>
          </Card>
        ))}
      </SimpleGrid>
      <Group gap="sm" align="flex-end" wrap="wrap">
        <TextInput
          type="search"
          label={t('occasions.search')}
          leftSection={<IconSearch size={16} aria-hidden />}
          value={props.search}
          onChange={(e) => props.onSearch(e.currentTarget.value)}
        />
        <NativeSelect
          label={t('occasions.status')}
          value={props.status}
          onChange={(e) => props.onStatus(e.currentTarget.value)}
          data={['all', 'active', 'draft', 'paused'].map((s) => ({
            value: s,
            label: s === 'all' ? t('common.all') : t(`occasions.status.${s}`),
          }))}
        />
        <NativeSelect
          label={t('occasions.occasion')}
          value={props.occasionType}
          onChange={(e) => props.onType(e.currentTarget.value)}
          data={[
            { value: 'all', label: t('common.all') },
            ...OCCASION_TYPES.map((type) => ({ value: type, label: t(`occasions.type.${type}`) })),
          ]}
        />
      </Group>
      {!props.loading && (rules?.length ?? 0) === 0 ? (
        <EmptyState
          title={t('occasions.empty')}
          detail={t('occasions.emptyHelp')}
          action={
            <Button leftSection={<IconPlus size={16} aria-hidden />} disabled={!props.canCreate} onClick={props.onCreate}>
              {t('occasions.create')}
            </Button>
          }
        />
      ) : (
        <ListTable
          minWidth={760}
          verticalSpacing="sm"
          headings={[t('occasions.occasion'), t('occasions.audience'), t('occasions.template'), t('occasions.scheduleLabel'), t('occasions.nextRun'), t('occasions.status')]}
          actionsLabel={t('common.actions')}
        >
          {(rules ?? []).map((rule) => {
            const who = audience(rule);
            return (
              <Table.Tr key={rule.id}>
                <Table.Td>
                  <Text fw={600}>{rule.name}</Text>
                  <Text size="sm">{t(`occasions.type.${rule.occasionType}`)}</Text>
                </Table.Td>
                <Table.Td>
                  <Text>{who.main}</Text>
                  <Text size="sm">{who.second}</Text>
                </Table.Td>
                <Table.Td>
                  <Text>{rule.templateName}</Text>
                  <Text size="sm">{metaLanguageName(rule.templateLanguage)}</Text>
                </Table.Td>
                <Table.Td>
                  <Text>{rule.schedule.sendTime}</Text>
                  <Text size="sm">{rule.schedule.timeZone}</Text>
                </Table.Td>
                <Table.Td>{formatInstant(rule.nextRunAt, locale)}</Table.Td>
                <Table.Td>
                  <StatusPill tone={statusTone(rule.status)}>{t(`occasions.status.${rule.status}`)}</StatusPill>
                </Table.Td>
                <Table.Td>
                  <Menu position="bottom-end" withinPortal>
                    <Menu.Target>
                      <ActionIcon variant="subtle" aria-label={`${t('common.actions')}: ${rule.name}`}>
                        <IconDots size={18} />
                      </ActionIcon>
                    </Menu.Target>
                    <Menu.Dropdown>
                      {menuOf(rule).map(({ action, key }) => (
                        <Menu.Item key={action} color={action === 'delete' ? 'red' : undefined} onClick={() => props.onAction(action, rule)}>
                          {t(key)}
                        </Menu.Item>
                      ))}
                    </Menu.Dropdown>
                  </Menu>
                </Table.Td>
              </Table.Tr>
            );
          })}
        </ListTable>
      )}
    </Stack>
  );
}
