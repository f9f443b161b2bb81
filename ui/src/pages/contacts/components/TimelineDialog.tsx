// The timeline dialog of one contact: a press on the backdrop closes it, presses inside do not.
import { Modal, Stack, Text } from '@mantine/core';
import { useContactText } from '../hooks/useContactText';
import { TimelinePanel } from './TimelinePanel';

export interface TimelineDialogProps {
  contact: { id: string; displayName: string } | null;
  onClose: () => void;
}

export function TimelineDialog({ contact, onClose }: TimelineDialogProps) {
  const { t } = useContactText();
  return (
    <Modal
      opened={contact !== null}
      onClose={onClose}
      size="lg"
      closeButtonProps={{ 'aria-label': t('common.close') }}
      title={
        <Stack gap={0} component="span">
          <Text size="xs" c="dimmed" component="span">
            {t('timeline.title')}
          </Text>
          <Text fw={600} component="span">
            {contact?.displayName}
          </Text>
        </Stack>
      }
    >
      {/* Mounted only while open, so a closed dialog drops every late answer. */}
      {contact ? <TimelinePanel key={contact.id} entityType="contact" entityId={contact.id} /> : null}
    </Modal>
  );
}
