// The runs of the active account's rules, newest as the back end orders them.
import { Stack, Table, Text, Title } from '@mantine/core';
import { EmptyState } from '@/components/EmptyState';
import { ListTable } from '@/components/ListTable';
import { StatusPill } from '@/components/StatusPill';
import { usePageText } from '@/lib/use-page-text';
import type { OccasionRun } from '../types/occasion';
import { formatInstant, statusTone } from './editor-model';

export function HistoryTab({ runs }: { runs: OccasionRun[] | undefined }) {
  const { t, locale, formatNumber } = usePageText();
  return (
    <Stack gap="md">
      <div>
        <Title order={2} size="h4">
          {t('occasions.historyTitle')}
        </Title>
        <Text size="sm">{t('occasions.historyHelp')}</Text>
      </div>
      {(runs?.length ?? 0) === 0 ? (
        <EmptyState title={t('occasions.noHistory')} detail={t('occasions.noHistoryHelp')} />
      ) : (
        <ListTable
          minWidth={640}
          verticalSpacing="sm"
          headings={[t('occasions.occasion'), t('occasions.runDate'), t('occasions.queued'), t('reports.accepted'), t('reports.failed'), t('occasions.status')]}
        >
          {(runs ?? []).map((run) => (
            <Table.Tr key={run.id}>
              <Table.Td>{run.ruleName}</Table.Td>
              <Table.Td>{formatInstant(run.scheduledAt, locale)}</Table.Td>
              <Table.Td>{formatNumber(run.queuedCount)}</Table.Td>
              <Table.Td>{formatNumber(run.accepted)}</Table.Td>
              <Table.Td>{formatNumber(run.failed)}</Table.Td>
              <Table.Td>
                <StatusPill tone={statusTone(run.status)}>{t(`occasions.runStatus.${run.status}`)}</StatusPill>
              </Table.Td>
            </Table.Tr>
          ))}
        </ListTable>
      )}
    </Stack>
  );
}
