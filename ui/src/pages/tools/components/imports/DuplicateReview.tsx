// The duplicates tab: each pair of contacts sharing a phone or an e-mail, side by side, with a
// button on each that keeps it and merges the other into it.
import { Button, Card, Code, Group, Pill, SimpleGrid, Stack, Text, Title } from '@mantine/core';
import { IconCircleCheck, IconGitMerge } from '@tabler/icons-react';
import { SectionHeading } from '@/components/SectionHeading';
import { usePageText } from '@/lib/use-page-text';
import type { DuplicateCandidate, DuplicatePair } from '../../types/imports';

interface DuplicateReviewProps {
  pairs: DuplicatePair[];
  loaded: boolean;
  busy: boolean;
  onMerge: (pair: DuplicatePair, keepSecond: boolean) => void;
}

export function DuplicateReview({ pairs, loaded, busy, onMerge }: DuplicateReviewProps) {
  const { t } = usePageText();
  return (
    <Stack gap="md">
      <SectionHeading
        order={3}
        title={t('imports.duplicatesTitle')}
        help={t('imports.duplicatesHelp')}
        icon={<IconGitMerge size={24} aria-hidden />}
      />
      {!loaded ? <Text>{t('common.loading')}</Text> : null}
      {loaded && pairs.length === 0 ? (
        <Group gap="xs">
          <IconCircleCheck size={20} aria-hidden />
          <Text>{t('imports.noDuplicates')}</Text>
        </Group>
      ) : null}
      {pairs.map((pair) => (
        <Card key={`${pair.first.id}:${pair.second.id}`} withBorder padding="md" data-pair={`${pair.first.id}:${pair.second.id}`}>
          <Group gap="sm" mb="sm">
            <Text fw={600}>{t(`imports.identity.${pair.identityType}`)}</Text>
            <Code>{pair.identityDisplay}</Code>
          </Group>
          <SimpleGrid cols={{ base: 1, sm: 2 }}>
            <Candidate contact={pair.first} busy={busy} onKeep={() => onMerge(pair, false)} />
            <Candidate contact={pair.second} busy={busy} onKeep={() => onMerge(pair, true)} />
          </SimpleGrid>
        </Card>
      ))}
    </Stack>
  );
}

function Candidate({ contact, busy, onKeep }: { contact: DuplicateCandidate; busy: boolean; onKeep: () => void }) {
  const { t } = usePageText();
  return (
    <Stack gap={4} component="article" aria-label={contact.displayName || '—'} data-contact-id={contact.id}>
      <Title order={4} size="h5">
        {contact.displayName || '—'}
      </Title>
      <Text size="sm">{contact.company || '—'}</Text>
      <Text size="sm">{contact.phone || '—'}</Text>
      <Text size="sm">{contact.email || '—'}</Text>
      {contact.tags.length > 0 ? (
        <Group gap={4}>
          {contact.tags.map((tag) => (
            <Pill key={tag}>{tag}</Pill>
          ))}
        </Group>
      ) : null}
      <Group mt="xs">
        <Button variant="light" disabled={busy} onClick={onKeep}>
          {t('imports.keepAndMerge')}
        </Button>
      </Group>
    </Stack>
  );
}
