// The coming per-contact sends within the chosen range, each with its skip button.
import { Button, Card, Group, NativeSelect, Stack, Text, Title } from '@mantine/core';
import { EmptyState } from '@/components/EmptyState';
import { interpolate } from '@/i18n/format';
import { usePageText } from '@/lib/use-page-text';
import type { UpcomingOccasion } from '../types/occasion';
import { formatInstant } from './editor-model';

export const RANGES = [7, 30, 90] as const;

export interface UpcomingTabProps {
  items: UpcomingOccasion[] | undefined;
  range: number;
  /** The item whose skip is under way, if any. */
  skipping: string | null;
  onRange: (days: number) => void;
  onSkip: (item: UpcomingOccasion) => void;
}

export const upcomingKey = (item: UpcomingOccasion) => `${item.ruleId}|${item.contactId}|${item.occurrenceKey}`;

export function UpcomingTab({ items, range, skipping, onRange, onSkip }: UpcomingTabProps) {
  const { t, locale } = usePageText();
  const dayOf = (ms: number) => new Intl.DateTimeFormat(locale, { day: '2-digit' }).format(new Date(ms));
  const monthOf = (ms: number) => new Intl.DateTimeFormat(locale, { month: 'short' }).format(new Date(ms));
  return (
    <Stack gap="md">
      <Group justify="space-between" align="flex-end" wrap="wrap">
        <div>
          <Title order={2} size="h4">
            {t('occasions.upcomingTitle')}
          </Title>
          <Text size="sm">{t('occasions.upcomingHelp')}</Text>
        </div>
        <NativeSelect
          label={t('occasions.range')}
          value={String(range)}
          onChange={(e) => onRange(Number(e.currentTarget.value))}
          data={RANGES.map((days) => ({ value: String(days), label: interpolate(t('occasions.days'), { count: days }) }))}
        />
      </Group>
      {(items?.length ?? 0) === 0 ? (
        <EmptyState title={t('occasions.noUpcoming')} detail={t('occasions.noUpcomingHelp')} />
      ) : (
        <Stack gap="xs" component="ul" style={{ listStyle: 'none', padding: 0, margin: 0 }}>
          {(items ?? []).map((item) => (
            <Card key={upcomingKey(item)} withBorder padding="sm" component="li">
              <Group justify="space-between" wrap="nowrap">
                <Group wrap="nowrap">
                  <Stack gap={0} align="center" w={48} aria-hidden>
                    <Text fw={700} size="lg">
                      {dayOf(item.sendAt)}
                    </Text>
                    <Text size="xs">{monthOf(item.sendAt)}</Text>
                  </Stack>
                  <div>
                    <Text fw={600}>{item.contactName}</Text>
                    <Text size="sm">{[item.ruleName, item.phone].filter(Boolean).join(' · ')}</Text>
                    <Text size="sm">
                      {formatInstant(item.sendAt, locale)} · {item.templateName}
                    </Text>
                  </div>
                </Group>
                <Button variant="default" size="xs" loading={skipping === upcomingKey(item)} disabled={skipping !== null} onClick={() => onSkip(item)}>
                  {t('occasions.skipThis')}
                </Button>
              </Group>
            </Card>
          ))}
        </Stack>
      )}
    </Stack>
  );
}
