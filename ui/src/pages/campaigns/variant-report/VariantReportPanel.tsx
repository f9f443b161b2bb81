// A campaign's outcomes per message variant, as recorded on this device, with a bounded sample of
// its recipients.
import { Alert, Badge, Group, Paper, Stack, Table, Text, Title } from '@mantine/core';
import { IconInfoCircle } from '@tabler/icons-react';
import { usePageText } from '@/lib/use-page-text';
import { allocationLine, recipientStatusKey, responseKey } from './labels';
import type { CampaignVariantReport } from './types';
import { BackLink } from '../BackLink';

const COUNTS = ['assigned', 'attempted', 'acknowledged', 'failed', 'unconfirmed', 'replies', 'optOuts'] as const;

export interface VariantReportPanelProps {
  report: CampaignVariantReport;
  onBack: () => void;
}

export function VariantReportPanel({ report, onBack }: VariantReportPanelProps) {
  const { t, formatNumber } = usePageText();
  return (
    <Stack>
      <BackLink label={t('campaigns.variants.back')} onClick={onBack} />
      <Group justify="space-between" align="flex-start">
        <div>
          <Title order={2} size="h3">
            {report.campaignName}
          </Title>
          <Text c="dimmed">{t('campaigns.variants.reportHelp')}</Text>
        </div>
        <Badge variant="light">{t(`campaigns.variants.mode.${report.variantMode}`)}</Badge>
      </Group>
      <Alert variant="light" icon={<IconInfoCircle size={16} />}>
        {t('campaigns.variants.truthfulMetrics')}
      </Alert>
      <Paper withBorder p="md">
        <Text fw={600} mb="xs">
          {t('campaigns.variants.metrics')}
        </Text>
        <Table.ScrollContainer minWidth={720}>
          <Table striped>
            <Table.Thead>
              <Table.Tr>
                <Table.Th>{t('campaigns.variants.variant')}</Table.Th>
                {COUNTS.map((count) => (
                  <Table.Th key={count} ta="right">
                    {t(`campaigns.variants.${count}`)}
                  </Table.Th>
                ))}
              </Table.Tr>
            </Table.Thead>
            <Table.Tbody>
              {report.variants.map((variant) => (
                <Table.Tr key={variant.id}>
                  <Table.Td>
                    <Text fw={500}>{variant.name}</Text>
                    <Text size="xs" c="dimmed">
                      {allocationLine(variant, report.variantMode, t('campaigns.variants.fallback'))}
                    </Text>
                  </Table.Td>
                  {COUNTS.map((count) => (
                    <Table.Td key={count} ta="right">
                      {formatNumber(variant[count])}
                    </Table.Td>
                  ))}
                </Table.Tr>
              ))}
            </Table.Tbody>
          </Table>
        </Table.ScrollContainer>
      </Paper>
      <Paper withBorder p="md">
        <Text fw={600}>{t('campaigns.variants.recipientSample')}</Text>
        <Text size="sm" c="dimmed" mb="xs">
          {t('campaigns.variants.recipientSampleHelp')}
        </Text>
        <Stack gap={6}>
          {report.recipients.map((recipient) => (
            <Group key={recipient.id} justify="space-between" wrap="nowrap" data-testid="variant-recipient">
              <div>
                <Text size="sm" fw={500}>
                  {recipient.displayName || recipient.destination}
                </Text>
                <Text size="xs" c="dimmed">
                  {recipient.destination}
                </Text>
              </div>
              <Group gap={6} wrap="nowrap">
                {recipient.variantName ? (
                  <Badge size="sm" variant="outline">
                    {recipient.variantName}
                  </Badge>
                ) : null}
                <Text size="sm">{t(recipientStatusKey(recipient.status))}</Text>
                <Text size="sm" c="dimmed">
                  {t(responseKey(recipient))}
                </Text>
              </Group>
            </Group>
          ))}
        </Stack>
      </Paper>
    </Stack>
  );
}
