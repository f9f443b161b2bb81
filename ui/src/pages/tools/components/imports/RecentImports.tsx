// The five newest import sessions with their counts and status; not interactive.
import { Badge, Card, Group, Stack, Text, Title } from '@mantine/core';
import { usePageText } from '@/lib/use-page-text';
import type { ImportSession } from '../../types/imports';
import { sessionStatusKey } from './import-mapping';

const badgeColor = (status: string) => (status === 'completed' ? 'green' : status === 'failed' ? 'red' : 'blue');

export function RecentImports({ sessions }: { sessions: ImportSession[] }) {
  const { t, formatDate, formatNumber } = usePageText();
  if (sessions.length === 0) return null;
  return (
    <Card withBorder padding="md" component="section" aria-labelledby="imports-history">
      <Title order={3} size="h4" id="imports-history" mb="sm">
        {t('imports.history')}
      </Title>
      <Stack component="ul" gap="xs" p={0} m={0} style={{ listStyle: 'none' }}>
        {sessions.slice(0, 5).map((session) => (
          <Group component="li" key={session.id} justify="space-between" wrap="wrap" data-session-id={session.id}>
            <div>
              <Text size="sm" fw={600}>
                {session.originalFilename || t('imports.pasteLabel')}
              </Text>
              <Text size="xs" c="dimmed">
                {formatDate(session.createdAt)}
              </Text>
            </div>
            <Group gap="sm">
              <Text size="sm">
                {formatNumber(session.importedRows)}/{formatNumber(session.totalRows)}
              </Text>
              <Badge color={badgeColor(session.status)} variant="light">
                {t(sessionStatusKey(session.status))}
              </Badge>
            </Group>
          </Group>
        ))}
      </Stack>
    </Card>
  );
}
