// One started campaign on the reports page: a single button that opens its report.
import { Group, Progress, Stack, Text, UnstyledButton } from '@mantine/core';
import { IconChevronRight } from '@tabler/icons-react';
import { Figure } from '@/components/Figure';
import { StatusPill } from '@/components/StatusPill';
import { roundedPercent } from '@/lib/campaigns/percent';
import type { CampaignReportSummary } from '@/lib/campaigns/records';
import { listStatusTone } from '@/lib/campaigns/status-tone';
import { usePageText } from '@/lib/use-page-text';
import classes from './ReportRow.module.css';

export interface ReportRowProps {
  summary: CampaignReportSummary;
  /** Medium date style in the interface language. */
  formatDay: (epochMs: number) => string;
  /** Its report is being opened. */
  opening: boolean;
  onOpen: () => void;
}

export function ReportRow({ summary, formatDay, opening, onOpen }: ReportRowProps) {
  const { t } = usePageText();
  const { campaign } = summary;
  const origin =
    summary.reportKind === 'occasion'
      ? `${t('reports.occasion')} · ${summary.occasionRuleName ?? campaign.accountName}`
      : campaign.accountName;
  const metrics: Array<[string, number]> = [
    ['reports.accepted', summary.acknowledged],
    ['reports.failed', summary.failed],
    ['reports.pending', summary.pending],
  ];
  return (
    <UnstyledButton className={classes.row} onClick={onOpen} disabled={opening} data-opening={opening || undefined}>
      <Group justify="space-between" wrap="nowrap" gap="md">
        <Stack gap={6} className={classes.main}>
          <Group gap="sm" wrap="wrap">
            <Text fw={600}>{campaign.name}</Text>
            <StatusPill tone={listStatusTone(campaign.status)}>{t(`campaigns.status.${campaign.status}`)}</StatusPill>
          </Group>
          <Text size="sm" c="dimmed">{`${origin} · ${formatDay(campaign.updatedAt)}`}</Text>
          <Group gap="lg" wrap="wrap">
            {metrics.map(([key, value]) => (
              <Figure key={key} value={value} label={t(key)} />
            ))}
          </Group>
          <Progress value={Math.min(100, roundedPercent(summary.attempted, campaign.totalRecipients))} size="sm" aria-hidden />
        </Stack>
        <IconChevronRight size={18} aria-hidden />
      </Group>
    </UnstyledButton>
  );
}
