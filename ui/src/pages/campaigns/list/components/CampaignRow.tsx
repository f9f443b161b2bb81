// One campaign of the list: name and origin, status, recipients, submission progress, safety,
// and the row actions its status allows.
import { ActionIcon, Group, Progress, Stack, Table, Text, Tooltip } from '@mantine/core';
import {
  IconAlertTriangle,
  IconChartBar,
  IconCopy,
  IconEye,
  IconFileAnalytics,
  IconPencil,
  IconPlayerPause,
  IconPlayerPlay,
  IconRotateClockwise,
  IconShieldCheck,
  IconTrash,
  type Icon,
} from '@tabler/icons-react';
import { MetaErrorNotice } from '@/components/campaign-report/MetaErrorNotice';
import { StatusPill } from '@/components/StatusPill';
import { roundedPercent } from '@/lib/campaigns/percent';
import type { CampaignSummary } from '@/lib/campaigns/records';
import { listStatusTone } from '@/lib/campaigns/status-tone';
import { usePageText } from '@/lib/use-page-text';
import { rowActions, type RowAction } from '../row-actions';

// The creation date follows the computer's own locale, not the interface language.
const creationDay = new Intl.DateTimeFormat(undefined, { dateStyle: 'medium' });

const buttons: Record<RowAction, { icon: Icon; labelKey: string; named?: boolean; danger?: boolean }> = {
  edit: { icon: IconPencil, labelKey: 'common.edit', named: true },
  viewDetails: { icon: IconEye, labelKey: 'campaigns.viewDetails', named: true },
  clone: { icon: IconCopy, labelKey: 'campaigns.clone' },
  variantReport: { icon: IconChartBar, labelKey: 'campaigns.variants.viewReport' },
  viewReport: { icon: IconFileAnalytics, labelKey: 'campaigns.viewReport', named: true },
  restart: { icon: IconRotateClockwise, labelKey: 'campaigns.restart' },
  pause: { icon: IconPlayerPause, labelKey: 'common.pause' },
  resume: { icon: IconPlayerPlay, labelKey: 'common.resume' },
  delete: { icon: IconTrash, labelKey: 'campaigns.delete', danger: true },
};

// A report being loaded holds its view buttons; an action under way holds all the others.
const heldWhileOpening = new Set<RowAction>(['viewDetails', 'viewReport', 'variantReport']);

export interface CampaignRowProps {
  campaign: CampaignSummary;
  /** One of the row's actions is under way. */
  acting: boolean;
  /** The row's report or variant report is being loaded. */
  opening: boolean;
  onAction: (action: RowAction) => void;
}

export function CampaignRow({ campaign, acting, opening, onAction }: CampaignRowProps) {
  const { t } = usePageText();
  const origin = [campaign.accountName, creationDay.format(new Date(campaign.createdAt))];
  origin.push(campaign.sourceType ? t(`campaigns.source.${campaign.sourceType}`) : t('campaigns.sourceNotSet'));
  const percent = roundedPercent(campaign.accepted + campaign.failed, campaign.totalRecipients);
  return (
    <Table.Tr data-campaign={campaign.id}>
      <Table.Td>
        <Text fw={600}>{campaign.name}</Text>
        <Text size="sm" c="dimmed">
          {origin.join(' · ')}
        </Text>
        {campaign.variantCount > 0 && (
          <Text size="sm" c="dimmed">{`${t(`campaigns.variants.mode.${campaign.variantMode}`)} · ${campaign.variantCount}`}</Text>
        )}
      </Table.Td>
      <Table.Td>
        <StatusPill tone={listStatusTone(campaign.status)}>{t(`campaigns.status.${campaign.status}`)}</StatusPill>
      </Table.Td>
      <Table.Td>{campaign.totalRecipients}</Table.Td>
      <Table.Td>
        <Group gap="xs" wrap="nowrap">
          <Progress value={percent} size="sm" w={96} aria-hidden />
          <Text size="sm">{`${percent}%`}</Text>
        </Group>
      </Table.Td>
      <Table.Td>
        <SafetyCell campaign={campaign} />
      </Table.Td>
      <Table.Td>
        <Group gap={4} wrap="nowrap">
          {rowActions(campaign.status, campaign.variantCount).map((action) => {
            const { icon: ActionGlyph, labelKey, named, danger } = buttons[action];
            const label = t(labelKey);
            return (
              <Tooltip key={action} label={label}>
                <ActionIcon
                  variant="subtle"
                  color={danger ? 'red' : 'gray'}
                  aria-label={named ? `${label} ${campaign.name}` : label}
                  disabled={heldWhileOpening.has(action) ? opening || (action === 'variantReport' && acting) : acting}
                  onClick={() => onAction(action)}
                >
                  <ActionGlyph size={18} aria-hidden />
                </ActionIcon>
              </Tooltip>
            );
          })}
        </Group>
      </Table.Td>
    </Table.Tr>
  );
}

function SafetyCell({ campaign }: { campaign: CampaignSummary }) {
  const { t } = usePageText();
  if (campaign.failed > 0 || campaign.lastErrorCode) {
    return (
      <Stack gap={4}>
        <Group gap={4} wrap="nowrap" c="red.8">
          <IconAlertTriangle size={16} aria-hidden />
          <Text size="sm" c="inherit">
            {t('campaigns.needsAttention')}
          </Text>
        </Group>
        {campaign.lastErrorCode && <MetaErrorNotice code={campaign.lastErrorCode} compact />}
      </Stack>
    );
  }
  const done = campaign.status === 'completed' && campaign.accepted > 0;
  return (
    <Group gap={4} wrap="nowrap" c="green.8">
      <IconShieldCheck size={16} aria-hidden />
      <Text size="sm" c="inherit">
        {done ? t('campaigns.status.completed') : t('campaigns.guardsActive')}
      </Text>
    </Group>
  );
}
