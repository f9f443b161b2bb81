// The last step: a summary of the draft, the preview's counts and first occurrences, and the
// optional test send to one loaded contact with a phone.
import { Button, Card, Group, NativeSelect, SimpleGrid, Stack, Text, Title } from '@mantine/core';
import { StatusPill } from '@/components/StatusPill';
import { usePageText } from '@/lib/use-page-text';
import type { OccasionContact, OccasionPreview, SaveOccasionInput } from '../types/occasion';

export interface PreviewStepProps {
  draft: SaveOccasionInput;
  accountName: string;
  templateName: string;
  preview: OccasionPreview | null;
  busy: boolean;
  contacts: readonly OccasionContact[];
  testContact: string;
  testStatus: string;
  onTestContact: (id: string) => void;
  onSendTest: () => void;
}

const SHOWN_OCCURRENCES = 8;

export function PreviewStep(props: PreviewStepProps) {
  const { t, formatNumber } = usePageText();
  const { draft, preview } = props;
  const reachable = props.contacts.filter((c) => c.phone);
  const counts: Array<[string, number]> = preview
    ? [
        ['occasions.eligible', preview.eligible],
        ['occasions.excluded', preview.excluded],
        ['occasions.missingPhone', preview.missingPhone],
      ]
    : [];
  return (
    <Stack gap="md">
      <Card withBorder padding="md">
        <Text fw={700}>{draft.name.trim() || t('occasions.untitled')}</Text>
        <Text size="sm">{props.accountName || t('occasions.noAccountSelected')}</Text>
        <Text size="sm">{t(`occasions.type.${draft.occasionType}`)}</Text>
        <Text size="sm">{props.templateName}</Text>
        <Text size="sm">{[draft.schedule.sendTime, draft.schedule.timeZone].join(' · ')}</Text>
      </Card>
      {preview === null ? (
        props.busy ? (
          <Text aria-busy>{t('common.loading')}</Text>
        ) : null
      ) : (
        <>
          <SimpleGrid cols={3}>
            {counts.map(([key, value]) => (
              <Card key={key} withBorder padding="sm">
                <Text size="sm">{t(key)}</Text>
                <Text fw={700} size="lg">
                  {formatNumber(value)}
                </Text>
              </Card>
            ))}
          </SimpleGrid>
          <Stack gap={4} component="ul" style={{ listStyle: 'none', padding: 0, margin: 0 }}>
            {preview.occurrences.slice(0, SHOWN_OCCURRENCES).map((item) => (
              <Group key={`${item.contactId}|${item.occurrenceKey}`} component="li" justify="space-between" wrap="nowrap">
                <div>
                  <Text size="sm" fw={500}>
                    {item.contactName}
                  </Text>
                  <Text size="xs">{[item.phone, item.eventDate].filter(Boolean).join(' · ')}</Text>
                </div>
                {item.status === 'eligible' ? (
                  <StatusPill tone="success">{t('occasions.eligible')}</StatusPill>
                ) : (
                  <StatusPill tone="warning">{t('occasions.excluded')}</StatusPill>
                )}
              </Group>
            ))}
          </Stack>
        </>
      )}
      <Card withBorder padding="md">
        <Title order={3} size="h5">
          {t('occasions.testSend')}
        </Title>
        <Text size="sm" mb="xs">
          {t('occasions.testOptionalHelp')}
        </Text>
        <Group align="flex-end" wrap="wrap">
          <NativeSelect
            label={t('occasions.testContact')}
            value={props.testContact}
            onChange={(e) => props.onTestContact(e.currentTarget.value)}
            data={[
              { value: '', label: t('occasions.chooseContact') },
              ...reachable.map((c) => ({ value: c.id, label: `${c.displayName} · ${c.phone}` })),
            ]}
          />
          <Button variant="default" disabled={props.testContact === '' || props.busy} onClick={props.onSendTest}>
            {t('occasions.sendTest')}
          </Button>
        </Group>
        {props.testStatus ? (
          <Text role="status" size="sm" c="green.8" mt="xs">
            {props.testStatus}
          </Text>
        ) : null}
      </Card>
    </Stack>
  );
}
