// One confirmation dialog for the page: `ask` opens it and resolves true on consent.
import { Button, Group, Modal, Text } from '@mantine/core';
import { useCallback, useRef, useState } from 'react';
import { useI18n } from '@/i18n/I18nProvider';

export function useConfirm() {
  const { t } = useI18n();
  const [message, setMessage] = useState<string | null>(null);
  const resolver = useRef<((ok: boolean) => void) | null>(null);

  const ask = useCallback((text: string) => {
    resolver.current?.(false);
    setMessage(text);
    return new Promise<boolean>((resolve) => {
      resolver.current = resolve;
    });
  }, []);

  const answer = (ok: boolean) => {
    resolver.current?.(ok);
    resolver.current = null;
    setMessage(null);
  };

  const dialog = (
    <Modal
      opened={message !== null}
      onClose={() => answer(false)}
      title={t('contacts.confirmTitle')}
      closeButtonProps={{ 'aria-label': t('common.close') }}
      centered
    >
      <Text mb="md">{message}</Text>
      <Group justify="flex-end">
        <Button variant="default" onClick={() => answer(false)}>
          {t('common.cancel')}
        </Button>
        <Button color="red" onClick={() => answer(true)}>
          {t('contacts.confirm')}
        </Button>
      </Group>
    </Modal>
  );

  return { ask, dialog };
}
