// The restart and delete confirmations: an alert dialog naming the campaign, what the action
// does, and the two buttons. A failed action leaves it open with its error.
import { Button, Group, Modal, Stack, Text } from '@mantine/core';
import { IconAlertTriangle } from '@tabler/icons-react';
import { usePageText } from '@/lib/use-page-text';

export interface ConfirmCampaignDialogProps {
  /** The campaign's name while the dialog is open; null keeps it closed. */
  campaignName: string | null;
  titleKey: string;
  detailKey: string;
  confirmKey: string;
  /** The confirm button in the danger colour; false by default. */
  danger?: boolean;
  busy: boolean;
  /** The failure of the last confirmation; empty when none. */
  error: string;
  onCancel: () => void;
  onConfirm: () => void;
}

export function ConfirmCampaignDialog(props: ConfirmCampaignDialogProps) {
  const { t } = usePageText();
  const { campaignName, busy } = props;
  return (
    <Modal
      opened={campaignName !== null}
      onClose={() => !busy && props.onCancel()}
      title={t(props.titleKey)}
      centered
      closeButtonProps={{ 'aria-label': t('common.cancel'), disabled: busy }}
    >
      <Stack gap="sm">
        <Group gap="sm" align="flex-start" wrap="nowrap">
          <IconAlertTriangle size={22} color="var(--mantine-color-yellow-7)" aria-hidden style={{ flexShrink: 0 }} />
          <Stack gap={4}>
            <Text fw={700}>{campaignName}</Text>
            <Text size="sm">{t(props.detailKey)}</Text>
          </Stack>
        </Group>
        {props.error && (
          // The page's alert line says it too; this copy stands where the user is looking.
          <Text size="sm" c="red.8" fw={500}>
            {props.error}
          </Text>
        )}
        <Group justify="flex-end" gap="sm">
          <Button variant="default" disabled={busy} onClick={props.onCancel}>
            {t('common.cancel')}
          </Button>
          <Button color={props.danger ? 'red' : undefined} loading={busy} disabled={busy} onClick={props.onConfirm}>
            {t(props.confirmKey)}
          </Button>
        </Group>
      </Stack>
    </Modal>
  );
}
ConfirmCampaignDialog.displayName = 'ConfirmCampaignDialog';
