// The runs of the active account's rules, newest as the back end orders them.
import { Stack, Table, Text, Title } from '@mantine/core';
import { EmptyState } from '@/components/EmptyState';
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
        <Table.ScrollContainer minWidth={640}>
          <Table verticalSpacing="sm">
            <Table.Thead>
              <Table.Tr>
                <Table.Th>{t('occasions.occasion')}</Table.Th>
                <Table.Th>{t('occasions.runDate')}</Table.Th>
                <Table.Th>{t('occasions.queued')}</Table.Th>
                <Table.Th>{t('reports.accepted')}</Table.Th>
                <Table.Th>{t('reports.failed')}</Table.Th>
                <Table.Th>{t('occasions.status')}</Table.Th>
              </Table.Tr>
            </Table.Thead>
            <Table.Tbody>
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
            </Table.Tbody>
          </Table>
        </Table.ScrollContainer>
      )}
    </Stack>
  );
}
