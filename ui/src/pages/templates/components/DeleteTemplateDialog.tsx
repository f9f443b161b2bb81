// The permanent-delete confirmation: the template's name and what the delete does at Meta.
import { Button, Group, Modal, Text } from '@mantine/core';
import { useTemplateText } from '../hooks/useTemplateText';
import type { ReplyTemplateRecord } from '../types/template';

export interface DeleteTemplateDialogProps {
  template: ReplyTemplateRecord | null;
  deleting: boolean;
  onCancel: () => void;
  onConfirm: () => void;
}

export function DeleteTemplateDialog({ template, deleting, onCancel, onConfirm }: DeleteTemplateDialogProps) {
  const { t } = useTemplateText();
  return (
    <Modal
      opened={template !== null}
      onClose={() => {
        if (!deleting) onCancel();
      }}
      title={t('templates.deleteConfirmTitle')}
      closeButtonProps={{ 'aria-label': t('common.close') }}
    >
      <Text fw={700}>{template?.name}</Text>
      <Text size="sm" mt="xs">
        {t('templates.deleteConfirmDetail')}
      </Text>
      <Group justify="flex-end" mt="md">
        <Button variant="default" onClick={onCancel} disabled={deleting}>
          {t('common.cancel')}
        </Button>
        <Button color="red" onClick={onConfirm} disabled={deleting}>
          {deleting ? t('templates.deleting') : t('common.delete')}
        </Button>
      </Group>
    </Modal>
  );
}
