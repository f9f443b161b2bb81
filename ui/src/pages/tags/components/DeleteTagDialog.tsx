// The confirmation before a tag is deleted: a modal with its own buttons.
import { Button, Group, Modal, Text } from '@mantine/core';
import { usePageText } from '@/lib/use-page-text';

export interface DeleteTagDialogProps {
  name: string;
  saving: boolean;
  /** A failure of the last attempt, shown inside the dialog, which stays open. */
  error: string;
  onCancel: () => void;
  onConfirm: () => void;
}

export function DeleteTagDialog({ name, saving, error, onCancel, onConfirm }: DeleteTagDialogProps) {
  const { t } = usePageText();
  return (
    <Modal
      opened
      onClose={onCancel}
      title={t('collections.confirmDelete')}
      closeButtonProps={{ 'aria-label': t('common.close') }}
    >
      <div>
        <Text fw={600}>{name}</Text>
        <Text size="sm" c="dimmed" mt={4}>
          {t('collections.confirmDeleteDetail')}
        </Text>
      </div>
      {error ? (
        <Text role="alert" c="red" size="sm" mt="sm">
          {error}
        </Text>
      ) : null}
      <Group justify="flex-end" mt="lg">
        <Button variant="default" onClick={onCancel}>
          {t('common.cancel')}
        </Button>
        <Button color="red" disabled={saving} onClick={onConfirm}>
          {t('collections.delete')}
        </Button>
      </Group>
    </Modal>
  );
}
