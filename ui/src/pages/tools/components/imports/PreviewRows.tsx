// The preview's rows: number, contact, identity and outcome with its error.
import { Badge, Stack, Table, Text } from '@mantine/core';
import { ListTable } from '@/components/ListTable';
import { usePageText } from '@/lib/use-page-text';
import type { ImportRow } from '../../types/imports';
import { rowErrorText, rowStatusColor } from './import-mapping';

export function PreviewRows({ rows }: { rows: ImportRow[] }) {
  const { t } = usePageText();
  return (
    <ListTable
      minWidth={560}
      striped
      aria-label={t('imports.preview')}
      headings={[t('imports.row'), t('imports.contact'), t('imports.identity'), t('imports.result')]}
    >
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
    </ListTable>
  );
}
