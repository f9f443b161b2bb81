// The preview's rows: number, contact, identity and outcome with its error.
import { Badge, Stack, Table, Text } from '@mantine/core';
import { usePageText } from '@/lib/use-page-text';
import type { ImportRow } from '../../types/imports';
import { rowErrorText, rowStatusColor } from './import-mapping';

export function PreviewRows({ rows }: { rows: ImportRow[] }) {
  const { t } = usePageText();
  return (
    <Table.ScrollContainer minWidth={560}>
      <Table striped aria-label={t('imports.preview')}>
        <Table.Thead>
          <Table.Tr>
            <Table.Th>{t('imports.row')}</Table.Th>
            <Table.Th>{t('imports.contact')}</Table.Th>
            <Table.Th>{t('imports.identity')}</Table.Th>
            <Table.Th>{t('imports.result')}</Table.Th>
          </Table.Tr>
        </Table.Thead>
        <Table.Tbody>
          {rows.map((row) => {
            const n = row.normalized;
            return (
              <Table.Tr key={row.id} data-row-number={row.rowNumber}>
                <Table.Td>{row.rowNumber}</Table.Td>
                <Table.Td>
                  <Text fw={700} size="sm">
                    {n?.displayName || '—'}
                  </Text>
                  {n?.company ? (
                    <Text size="xs" c="dimmed">
                      {n.company}
                    </Text>
                  ) : null}
                </Table.Td>
                <Table.Td>{n?.normalizedPhone || n?.email || '—'}</Table.Td>
                <Table.Td>
                  <Stack gap={4} align="flex-start">
                    <Badge color={rowStatusColor(row.status)} variant="light">
                      {t(`imports.status.${row.status}`)}
                    </Badge>
                    {row.duplicateOfRowNumber !== null ? (
                      <Text size="xs">
                        {t('imports.duplicateOf')} {row.duplicateOfRowNumber}
                      </Text>
                    ) : null}
                    {row.errorCode ? (
                      <Text size="xs" fw={600}>
                        {rowErrorText(row.errorCode)}
                      </Text>
                    ) : null}
                  </Stack>
                </Table.Td>
              </Table.Tr>
            );
          })}
        </Table.Tbody>
      </Table>
    </Table.ScrollContainer>
  );
}
