// The question the frame asks before leaving a page that holds unsaved work (useApp().setLeaveWarning).
import { Button, Group, Modal, Text } from '@mantine/core';
import { useI18n } from '@/i18n/I18nProvider';

export interface LeaveDialogProps {
  /** The page's question and the answer it waits for; null while nobody is leaving. */
  leave: { text: string; answer: (leave: boolean) => void } | null;
}

export function LeaveDialog({ leave }: LeaveDialogProps) {
  const { t } = useI18n();
  return (
    <Modal
      opened={leave !== null}
      onClose={() => leave?.answer(false)}
      title={t('app.leave.title')}
      closeButtonProps={{ 'aria-label': t('common.close') }}
      centered
    >
      <Text mb="md">{leave?.text}</Text>
      <Group justify="flex-end">
        <Button variant="default" data-autofocus onClick={() => leave?.answer(false)}>
          {t('app.leave.stay')}
        </Button>
        <Button color="red" onClick={() => leave?.answer(true)}>
          {t('app.leave.discard')}
        </Button>
      </Group>
    </Modal>
  );
}
