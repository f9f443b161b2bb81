// A campaign's report: its outcome in six figures, its details, the Meta errors it recorded, its
// recurring runs and its first 100 recipients. A paused campaign's unsent audience can be rebuilt
// or trimmed here; the view changes only through those two actions and never polls.
import { Button, Group, Paper, SimpleGrid, Stack, Table, Text, Title, ActionIcon, Tooltip } from '@mantine/core';
import { IconArrowLeft, IconCircleCheck, IconRefresh, IconTrash, IconUsers } from '@tabler/icons-react';
import { useEffect, useRef, useState, type ReactNode } from 'react';
import { ErrorAlert } from '@/components/ErrorAlert';
import { ListTable } from '@/components/ListTable';
import { StatusPill } from '@/components/StatusPill';
import type { CampaignReportDetail, ReportRecipient } from '@/lib/campaigns/records';
import { reportStatusTone } from '@/lib/campaigns/status-tone';
import { detailOrFixedKeyText } from '@/lib/errorDisplay';
import { usePageText } from '@/lib/use-page-text';
import { refreshPausedCampaignAudience } from './api/refresh-paused-campaign-audience';
import { removePausedCampaignRecipient } from './api/remove-paused-campaign-recipient';
import { MetaErrorNotice } from './MetaErrorNotice';
import { useInstantText } from './use-instant-text';

export interface CampaignReportViewProps {
  /** The report as opened; the view keeps its own copy, replaced by the actions' answers. */
  report: CampaignReportDetail;
  /** "Back to reports": the opener closes the view and reloads its list. */
  onBack: () => void;
}

export function CampaignReportView({ report: opened, onBack }: CampaignReportViewProps) {
  const { t } = usePageText();
  const instant = useInstantText();
  const [report, setReport] = useState(opened);
  const [busy, setBusy] = useState(false);
  const [error, setError] = useState('');
  const mounted = useRef(true);
  useEffect(() => {
    mounted.current = true;
    return () => {
      mounted.current = false;
    };
  }, []);

  const { summary } = report;
  const campaign = summary.campaign;
  const paused = campaign.status === 'paused';
  const template = summary.metaTemplateName ?? t('reports.noTemplate');

  const act = async (action: () => Promise<CampaignReportDetail>) => {
    setBusy(true);
    setError('');
    try {
      const answer = await action();
      if (mounted.current) setReport(answer);
    } catch (failure) {
      if (mounted.current) setError(detailOrFixedKeyText(failure, t, 'errors.conflict') ?? '');
    } finally {
      if (mounted.current) setBusy(false);
    }
  };

  const tiles: Array<[string, number]> = [
    ['reports.totalRecipients', campaign.totalRecipients],
    ['reports.attempted', summary.attempted],
    ['reports.accepted', summary.acknowledged],
    ['reports.failed', summary.failed],
    ['reports.pending', summary.pending],
    ['reports.excluded', campaign.excluded + summary.excludedAtSend],
  ];
  const details: Array<[string, string]> = [
    ['reports.source', campaign.sourceType ? t(`campaigns.source.${campaign.sourceType}`) : t('campaigns.sourceNotSet')],
    ['reports.template', template],
    ['reports.language', summary.metaTemplateLanguage ?? t('common.notAvailable')],
    ['reports.created', instant(campaign.createdAt)],
    ['reports.started', instant(summary.startedAt)],
    ['reports.completed', instant(summary.completedAt)],
    ['reports.run', String(campaign.currentRunNumber)],
    ['reports.nextRestart', instant(campaign.nextRestartAt)],
  ];

  return (
    <Stack gap="lg">
      <Stack gap="xs">
        <div>
          <Button variant="subtle" px={0} leftSection={<IconArrowLeft size={16} aria-hidden />} onClick={onBack}>
            {t('reports.back')}
          </Button>
        </div>
        <Group justify="space-between" align="flex-start" wrap="wrap">
          <Stack gap={4}>
            <Group gap="sm" wrap="wrap">
              <Title order={1} size="h2">
                {campaign.name}
              </Title>
              <StatusPill tone={reportStatusTone(campaign.status)}>{t(`campaigns.status.${campaign.status}`)}</StatusPill>
            </Group>
            <Text c="dimmed">{`${campaign.accountName} · ${template}`}</Text>
          </Stack>
          {paused && (
            <Button
              variant="default"
              leftSection={<IconRefresh size={16} aria-hidden />}
              disabled={busy}
              onClick={() => void act(() => refreshPausedCampaignAudience(campaign.id))}
            >
              {t('reports.refreshAudience')}
            </Button>
          )}
        </Group>
      </Stack>

      <ErrorAlert message={error} />

      <SimpleGrid cols={{ base: 2, sm: 3, lg: 6 }} role="group" aria-label={t('reports.metrics')}>
        {tiles.map(([key, value]) => (
          <Paper key={key} withBorder p="sm" radius="md">
            <Text size="sm" c="dimmed">
              {t(key)}
            </Text>
            <Text size="xl" fw={700}>
              {value}
            </Text>
          </Paper>
        ))}
      </SimpleGrid>

      <ReportSection id="report-details" title={t('reports.campaignDetails')}>
        <SimpleGrid component="dl" cols={{ base: 1, sm: 2, lg: 4 }} m={0}>
          {details.map(([key, value]) => (
            <div key={key}>
              <Text component="dt" size="sm" c="dimmed">
                {t(key)}
              </Text>
              <Text component="dd" m={0}>
                {value}
              </Text>
            </div>
          ))}
        </SimpleGrid>
      </ReportSection>

      <ReportSection id="report-errors" title={t('reports.errors')}>
        {summary.errors.length > 0 ? (
          <Stack gap="sm">
            {summary.errors.map((entry) => (
              <MetaErrorNotice key={entry.code} code={entry.code} count={entry.count} />
            ))}
          </Stack>
        ) : (
          <Group gap="xs" align="flex-start" wrap="nowrap">
            <IconCircleCheck size={18} color="var(--mantine-color-green-7)" aria-hidden />
            <Stack gap={2}>
              <Text fw={600}>{t('reports.noErrors')}</Text>
              <Text size="sm" c="dimmed">
                {t('reports.noErrorsHelp')}
              </Text>
            </Stack>
          </Group>
        )}
      </ReportSection>

      {report.runs.length > 0 && (
        <ReportSection id="report-runs" title={t('reports.runHistory')}>
          <Stack gap="xs">
            {report.runs.map((run) => (
              <Group key={run.runNumber} gap="md" wrap="wrap" data-run={run.runNumber}>
                <Text fw={600}>{`${t('reports.run')} ${run.runNumber}`}</Text>
                <StatusPill tone={reportStatusTone(run.status)}>{t(`campaigns.status.${run.status}`)}</StatusPill>
                <Text size="sm" c="dimmed">
                  {instant(run.completedAt)}
                </Text>
                <Text size="sm">
                  {`${run.acknowledged} ${t('reports.accepted')} · ${run.failed + run.ambiguous} ${t('reports.failed')}`}
                </Text>
              </Group>
            ))}
          </Stack>
        </ReportSection>
      )}

      <Paper withBorder p="md" radius="md" component="section" aria-labelledby="report-recipients">
        <Group justify="space-between" align="flex-start" mb="sm">
          <Stack gap={2}>
            <Title order={2} size="h4" id="report-recipients">
              {t('reports.recipients')}
            </Title>
            <Text size="sm" c="dimmed">
              {t('reports.recipientsHelp')}
            </Text>
          </Stack>
          <Group gap={4}>
            <IconUsers size={16} aria-hidden />
            <Text fw={600}>{report.recipientTotal}</Text>
          </Group>
        </Group>
        <ListTable
          minWidth={520}
          headings={[t('reports.contact'), t('common.status'), t('reports.attempts')]}
          actionsLabel={t('common.actions')}
        >
          {report.recipients.map((recipient) => (
            <RecipientRows
              key={recipient.id}
              recipient={recipient}
              removable={paused && recipient.status === 'pending' && recipient.attemptCount === 0}
              busy={busy}
              onRemove={() => void act(() => removePausedCampaignRecipient(campaign.id, recipient.id))}
            />
          ))}
        </ListTable>
      </Paper>
    </Stack>
  );
}
CampaignReportView.displayName = 'CampaignReportView';

/** A titled panel of the report, labelled by its heading. */
function ReportSection({ id, title, children }: { id: string; title: ReactNode; children: ReactNode }) {
  return (
    <Paper withBorder p="md" radius="md" component="section" aria-labelledby={id}>
      <Title order={2} size="h4" id={id} mb="sm">
        {title}
      </Title>
      {children}
    </Paper>
  );
}

interface RecipientRowsProps {
  recipient: ReportRecipient;
  removable: boolean;
  busy: boolean;
  onRemove: () => void;
}

function RecipientRows({ recipient, removable, busy, onRemove }: RecipientRowsProps) {
  const { t } = usePageText();
  const name = recipient.displayName || recipient.destination;
  const removeLabel = `${t('reports.removeUnsent')} ${name}`;
  return (
    <>
      <Table.Tr>
        <Table.Td>
          <Text fw={700}>{name}</Text>
          <Text size="sm" c="dimmed">
            {recipient.destination}
          </Text>
        </Table.Td>
        <Table.Td>
          <StatusPill tone={reportStatusTone(recipient.status)}>{t(`campaigns.recipientStatus.${recipient.status}`)}</StatusPill>
        </Table.Td>
        <Table.Td>{recipient.attemptCount}</Table.Td>
        <Table.Td>
          {removable && (
            <Tooltip label={t('reports.removeUnsent')}>
              <ActionIcon variant="subtle" color="red" aria-label={removeLabel} disabled={busy} onClick={onRemove}>
                <IconTrash size={16} aria-hidden />
              </ActionIcon>
            </Tooltip>
          )}
        </Table.Td>
      </Table.Tr>
      {recipient.lastErrorCode && (
        <Table.Tr>
          <Table.Td colSpan={4}>
            <MetaErrorNotice code={recipient.lastErrorCode} />
          </Table.Td>
        </Table.Tr>
      )}
    </>
  );
}
