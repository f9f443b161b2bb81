// Step 5: the safety checks of the latest preview and the user's acknowledgement.
import { Alert, Badge, Checkbox, Group, List, Stack, Text, Title } from '@mantine/core';
import { IconAlertTriangle, IconCheck, IconShieldCheck } from '@tabler/icons-react';
import { usePageText } from '@/lib/use-page-text';
import type { CampaignPreview } from '../types';
import { Figures } from './Figures';

const CHECKLIST = [
  ['campaigns.snapshotReady', 'campaigns.snapshotHelp'],
  ['campaigns.finalCheck', 'campaigns.finalCheckHelp'],
  ['campaigns.crashSafe', 'campaigns.crashSafeHelp'],
  ['campaigns.desktopRequirement', 'campaigns.desktopRequirementHelp'],
] as const;

export interface SafetyStepProps {
  preview: CampaignPreview;
  acknowledged: boolean;
  onAcknowledge: (acknowledged: boolean) => void;
}

export function SafetyStep({ preview, acknowledged, onAcknowledge }: SafetyStepProps) {
  const { t, formatNumber } = usePageText();
  const { summary } = preview;
  return (
    <Stack>
      <Group>
        <Title order={2} size="h4">
          {t('campaigns.safetyReview')}
        </Title>
        <Badge color={preview.canFinalize ? 'green' : 'red'}>{t(preview.canFinalize ? 'campaigns.checksPassed' : 'campaigns.blocked')}</Badge>
      </Group>
      <Text c="dimmed">{t('campaigns.safetyHelp')}</Text>
      {preview.blockReasons.length > 0 ? (
        <Alert color="red" icon={<IconAlertTriangle size={16} />} title={t('campaigns.safetyBlockedTitle')}>
          {preview.blockReasons.map((reason) => t(`campaigns.blockReason.${reason}`)).join(' · ')}
        </Alert>
      ) : (
        <Alert color="green" icon={<IconShieldCheck size={16} />} title={t('campaigns.safetyReadyTitle')}>
          {t('campaigns.safetyReadyHelp')}
        </Alert>
      )}
      <Figures
        formatNumber={(n) => formatNumber(n)}
        figures={[
          { label: t('campaigns.total'), value: summary.total },
          { label: t('campaigns.included'), value: preview.included },
          { label: t('campaigns.unknown'), value: summary.unknownConsent },
          { label: t('campaigns.optedOut'), value: summary.optedOut },
          { label: t('campaigns.suppressed'), value: summary.suppressed },
          { label: t('campaigns.duplicates'), value: summary.duplicates },
          { label: t('campaigns.invalid'), value: summary.invalid },
          { label: t('campaigns.variants.unassigned'), value: preview.unassigned },
        ]}
      />
      <List spacing="xs" icon={<IconCheck size={16} />}>
        {CHECKLIST.map(([title, help]) => (
          <List.Item key={title} icon={title === 'campaigns.desktopRequirement' ? <IconAlertTriangle size={16} /> : undefined}>
            <Text fw={500}>{t(title)}</Text>
            <Text size="sm" c="dimmed">
              {t(help)}
            </Text>
          </List.Item>
        ))}
      </List>
      <Checkbox label={t('campaigns.acknowledge')} checked={acknowledged} onChange={(event) => onAcknowledge(event.currentTarget.checked)} />
    </Stack>
  );
}
