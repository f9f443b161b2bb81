// Step 4: who gets what, from the last preview that succeeded.
import { Alert, Badge, Button, Group, Stack, Table, Text } from '@mantine/core';
import { IconInfoCircle, IconRefresh } from '@tabler/icons-react';
import { ListTable } from '@/components/ListTable';
import { usePageText } from '@/lib/use-page-text';
import type { CampaignPreview } from '../types';
import { Figures } from './Figures';

const EXCLUSIONS = new Set(['duplicate', 'suppressed', 'opted_out', 'unknown_consent', 'missing_value', 'variant_unassigned']);

/** The catalogue key of an exclusion reason; an unknown one reads as an invalid destination. */
export const exclusionKey = (reason: string) => `campaigns.exclusion.${EXCLUSIONS.has(reason) ? reason : 'invalid'}`;

export interface PreviewStepProps {
  preview: CampaignPreview;
  busy: boolean;
  onRefresh: () => void;
}

export function PreviewStep({ preview, busy, onRefresh }: PreviewStepProps) {
  const { t, formatNumber } = usePageText();
  const format = (n: number) => formatNumber(n);
  return (
    <Stack>
      <Group justify="space-between">
        <div>
          <Text size="xs" tt="uppercase" fw={700} c="dimmed">
            {t('campaigns.previewEyebrow')}
          </Text>
          <Text c="dimmed">{t('campaigns.previewHelp')}</Text>
        </div>
        <Button variant="light" leftSection={<IconRefresh size={16} />} onClick={onRefresh} disabled={busy} loading={busy}>
          {t('campaigns.refreshPreview')}
        </Button>
      </Group>
      <Figures
        formatNumber={format}
        figures={[
          { label: t('campaigns.total'), value: preview.summary.total },
          { label: t('campaigns.included'), value: preview.included },
          { label: t('reports.excluded'), value: preview.excluded, highlight: preview.excluded !== 0 },
          { label: t('campaigns.previewLimit'), value: preview.recipients.length },
        ]}
      />
      <Alert variant="light" icon={<IconInfoCircle size={16} />}>
        {t('campaigns.previewDeliveryBoundary')}
      </Alert>
      {preview.variants.length > 0 ? (
        <>
          <Text fw={600}>{t('campaigns.variants.preview')}</Text>
          <Figures
            formatNumber={format}
            figures={preview.variants.map((variant) => ({ label: `${variant.name} · ${t('campaigns.variants.assigned')}`, value: variant.assigned }))}
          />
        </>
      ) : null}
      <ListTable minWidth={560} striped headings={[t('campaigns.recipient'), t('campaigns.renderedMessage')]}>
        {preview.recipients.map((recipient, index) => (
          <Table.Tr key={`${recipient.destination}-${index}`}>
            <Table.Td>
              <Text fw={500}>{recipient.displayName || recipient.destination}</Text>
              <Text size="sm" c="dimmed">
                {recipient.destination} · {recipient.exclusionReason ? t(exclusionKey(recipient.exclusionReason)) : t('campaigns.included')}
              </Text>
              {recipient.variantName ? (
                <Group gap={4} mt={2}>
                  <Badge size="xs" variant="outline">
                    {t('campaigns.variants.variant')}
                  </Badge>
                  <Text size="xs">{recipient.variantName}</Text>
                </Group>
              ) : null}
            </Table.Td>
            <Table.Td style={{ whiteSpace: 'pre-wrap' }}>{recipient.renderedBody}</Table.Td>
          </Table.Tr>
        ))}
      </ListTable>
    </Stack>
  );
}
