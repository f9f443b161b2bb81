// The four counts at the top of the page; zero until a dashboard has arrived.
import { Card, Group, Text, ThemeIcon } from '@mantine/core';
import { IconBan, IconHistory, IconShieldCheck, IconUserCheck, type Icon } from '@tabler/icons-react';
import { usePageText } from '@/lib/use-page-text';
import type { ConsentDashboard } from '../types/consent';
import classes from '../ConsentPage.module.css';

const cards: Array<{ key: string; count: keyof ConsentDashboard['summary']; icon: Icon }> = [
  { key: 'consent.optedIn', count: 'optedIn', icon: IconUserCheck },
  { key: 'consent.unknown', count: 'unknown', icon: IconHistory },
  { key: 'consent.optedOut', count: 'optedOut', icon: IconBan },
  { key: 'consent.activeSuppressions', count: 'activeSuppressions', icon: IconShieldCheck },
];

export function SummaryStrip({ summary }: { summary: ConsentDashboard['summary'] | undefined }) {
  const { t, formatNumber } = usePageText();
  return (
    <section className={classes.summary} aria-label={t('consent.summary')}>
      {cards.map(({ key, count, icon: CardIcon }) => (
        <Card key={key} withBorder padding="md">
          <Group gap="sm" wrap="nowrap">
            <ThemeIcon variant="light" size="lg" radius="md" aria-hidden>
              <CardIcon size={20} />
            </ThemeIcon>
            <div>
              <Text size="sm" c="dimmed">
                {t(key)}
              </Text>
              <Text size="xl" fw={700}>
                {formatNumber(summary?.[count] ?? 0)}
              </Text>
            </div>
          </Group>
        </Card>
      ))}
    </section>
  );
}
