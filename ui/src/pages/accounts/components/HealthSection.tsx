import { Group, List, Stack, Text } from '@mantine/core';
import { IconGauge } from '@tabler/icons-react';
import { Figure } from '@/components/Figure';
import { StatusPill } from '@/components/StatusPill';
import { useI18n } from '@/i18n/I18nProvider';
import type { SendingHealthAssessment } from '../api/list-account-sending-health';
import { healthLook, reasonKey } from './account-display';

export interface HealthSectionProps {
  health: SendingHealthAssessment;
  /** An account that has never connected has sent nothing to be healthy with: it is never called
   * healthy, while warnings still show; false by default. */
  neverConnected?: boolean;
}

export function HealthSection({ health, neverConnected = false }: HealthSectionProps) {
  const { t } = useI18n();
  const [levelKey, tone] = healthLook(health.level);
  const m = health.metrics;
  const figures: Array<[string, string]> = [
    [`${m.failureRatePercent}%`, 'accounts.healthFailureRate'],
    [String(m.replies), 'accounts.healthReplies'],
    [String(m.optOuts), 'accounts.healthOptOuts'],
    [String(m.unknownConsent), 'accounts.healthUnknownConsent'],
    [String(m.queuePending + m.queueRunning), 'accounts.healthQueued'],
    [String(m.queuePaused), 'accounts.healthPaused'],
  ];
  return (
    <Stack component="section" gap="xs" aria-label={t('accounts.healthTitle')}>
      <Group gap="xs">
        <IconGauge size={18} aria-hidden />
        <Text fw={600}>{t('accounts.healthTitle')}</Text>
        {neverConnected && health.level === 'healthy' ? (
          <Text size="sm" c="dimmed">
            {t('accounts.healthNoVerdict')}
          </Text>
        ) : (
          <StatusPill tone={tone}>{t(levelKey)}</StatusPill>
        )}
      </Group>
      <Text size="sm">
        {t('accounts.healthLocalHeuristic')}: {health.localHeuristicScore}/100
      </Text>
      <Group gap="md">
        {figures.map(([value, key]) => (
          <Figure key={key} value={value} label={t(key)} />
        ))}
      </Group>
      {health.reasons.length > 0 ? (
        <List size="sm">
          {health.reasons.map((reason, index) => (
            <List.Item key={`${reason}-${index}`}>{t(reasonKey(reason))}</List.Item>
          ))}
        </List>
      ) : null}
    </Stack>
  );
}
