// The consent history and the suppression register, each the first page of at most 50 rows in
// the order received. An active suppression opens the reversal panel in its own row.
import { Badge, Button, Card, Checkbox, Group, Table, Text, TextInput } from '@mantine/core';
import { IconArrowBackUp } from '@tabler/icons-react';
import type { ReactNode } from 'react';
import { SectionHeading } from '@/components/SectionHeading';
import { StatusPill, type Tone } from '@/components/StatusPill';
import { usePageText } from '@/lib/use-page-text';
import type { ConsentRecordRow, SuppressionRow } from '../types/consent';
import classes from '../ConsentPage.module.css';
import { reasonKey, sourceKey, stateKey } from './labels';

function When({ at }: { at: number }) {
  const { formatDate } = usePageText();
  return <time dateTime={new Date(at).toISOString()}>{formatDate(at)}</time>;
}

function Who({ name, destination }: { name: string | null; destination: string }) {
  return (
    <>
      <Text size="sm" fw={700}>
        {name ?? destination}
      </Text>
      <Text size="xs" c="dimmed">
        {destination}
      </Text>
    </>
  );
}

/** A register's table: its headings, then its rows, or one line saying there are none. */
function RegisterTable({ label, headings, empty, children }: { label: string; headings: string[]; empty: string; children: ReactNode[] }) {
  return (
    <Table className={classes.table} aria-label={label}>
      <Table.Thead>
        <Table.Tr>
          {headings.map((heading) => (
            <Table.Th key={heading}>{heading}</Table.Th>
          ))}
        </Table.Tr>
      </Table.Thead>
      <Table.Tbody>
        {children.length === 0 ? (
          <Table.Tr>
            <Table.Td colSpan={headings.length}>{empty}</Table.Td>
          </Table.Tr>
        ) : (
          children
        )}
      </Table.Tbody>
    </Table>
  );
}

function Panel({ title, help, aside, children }: { title: string; help: string; aside: ReactNode; children: ReactNode }) {
  return (
    <Card withBorder padding="md" mb="lg">
      <div className={classes.panelHeader}>
        <SectionHeading order={2} title={title} help={help} />
        {aside}
      </div>
      {children}
    </Card>
  );
}

const stateTone = (state: string): Tone => (state === 'opted_in' ? 'success' : state === 'opted_out' ? 'danger' : 'warning');

export function HistoryTable({ rows, total }: { rows: ConsentRecordRow[]; total: number }) {
  const { t, formatNumber } = usePageText();
  return (
    <Panel
      title={t('consent.historyTitle')}
      help={t('consent.historyHelp')}
      aside={
        <Badge variant="light" radius="xl" tt="none">
          {formatNumber(total)}
        </Badge>
      }
    >
      <RegisterTable
        label={t('consent.historyTitle')}
        headings={[t('consent.contact'), t('consent.state'), t('consent.source'), t('consent.recordedAt')]}
        empty={t('consent.noHistory')}
      >
        {rows.map((row) => (
          <Table.Tr key={row.id}>
            <Table.Td>
              <Who name={row.contactName} destination={row.normalizedDestination} />
            </Table.Td>
            <Table.Td>
              <StatusPill tone={stateTone(row.state)}>{t(stateKey(row.state))}</StatusPill>
            </Table.Td>
            <Table.Td>{t(sourceKey(row.source))}</Table.Td>
            <Table.Td>
              <When at={row.recordedAt} />
            </Table.Td>
          </Table.Tr>
        ))}
      </RegisterTable>
    </Panel>
  );
}

export interface Reversal {
  rowId: string;
  note: string;
  confirmed: boolean;
}

export interface SuppressionTableProps {
  rows: SuppressionRow[];
  includeRemoved: boolean;
  onIncludeRemoved: (on: boolean) => void;
  reversal: Reversal | null;
  busy: boolean;
  onReversal: (reversal: Reversal | null) => void;
  onReverse: (reversal: Reversal) => void;
}

function ReversalPanel({ reversal, busy, onChange, onReverse }: { reversal: Reversal; busy: boolean; onChange: (r: Reversal | null) => void; onReverse: () => void }) {
  const { t } = usePageText();
  const ready = reversal.confirmed && reversal.note.trim() !== '' && !busy;
  return (
    <div className={classes.reversal}>
      <TextInput
        label={t('consent.reversalNote')}
        value={reversal.note}
        onChange={(e) => onChange({ ...reversal, note: e.currentTarget.value })}
        mb="xs"
      />
      <Checkbox
        label={t('consent.reversalConfirm')}
        checked={reversal.confirmed}
        onChange={(e) => onChange({ ...reversal, confirmed: e.currentTarget.checked })}
        mb="xs"
      />
      <Group gap="xs">
        <Button size="xs" variant="default" onClick={() => onChange(null)}>
          {t('common.cancel')}
        </Button>
        <Button size="xs" color="red" disabled={!ready} onClick={onReverse}>
          {t('consent.reverse')}
        </Button>
      </Group>
    </div>
  );
}

export function SuppressionTable({ rows, includeRemoved, onIncludeRemoved, reversal, busy, onReversal, onReverse }: SuppressionTableProps) {
  const { t } = usePageText();
  return (
    <Panel
      title={t('consent.suppressionTitle')}
      help={t('consent.suppressionHelp')}
      aside={
        <Checkbox label={t('consent.showReversed')} checked={includeRemoved} onChange={(e) => onIncludeRemoved(e.currentTarget.checked)} />
      }
    >
      <RegisterTable
        label={t('consent.suppressionTitle')}
        headings={[t('consent.destination'), t('consent.reason'), t('common.status'), t('consent.updatedAt'), t('consent.action')]}
        empty={t('consent.noSuppressions')}
      >
        {rows.flatMap((row) => {
          const open = reversal?.rowId === row.id;
          const line = (
            <Table.Tr key={row.id} data-suppression-id={row.id}>
              <Table.Td>
                <Who name={row.contactName} destination={row.normalizedDestination} />
              </Table.Td>
              <Table.Td>{t(reasonKey(row.reason))}</Table.Td>
              <Table.Td>
                {row.removedAt !== null ? (
                  <StatusPill tone="neutral">{t('consent.reversed')}</StatusPill>
                ) : (
                  <StatusPill tone="danger">{t('consent.active')}</StatusPill>
                )}
              </Table.Td>
              <Table.Td>
                <When at={row.updatedAt} />
              </Table.Td>
              <Table.Td>
                {row.removedAt !== null ? (
                  <Text size="sm">{`${t('consent.reversalCount')}: ${row.reversalCount}`}</Text>
                ) : (
                  <Button
                    size="xs"
                    variant="default"
                    leftSection={<IconArrowBackUp size={14} aria-hidden />}
                    onClick={() => onReversal({ rowId: row.id, note: '', confirmed: false })}
                  >
                    {t('consent.reverse')}
                  </Button>
                )}
              </Table.Td>
            </Table.Tr>
          );
          if (!open || !reversal) return [line];
          return [
            line,
            <Table.Tr key={`${row.id}-reversal`}>
              <Table.Td colSpan={5}>
                <ReversalPanel reversal={reversal} busy={busy} onChange={onReversal} onReverse={() => onReverse(reversal)} />
              </Table.Td>
            </Table.Tr>,
          ];
        })}
      </RegisterTable>
    </Panel>
  );
}
