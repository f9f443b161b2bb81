import { Alert, Button, Group, Paper, PasswordInput, Stack, Text, Title } from '@mantine/core';
import { IconLock } from '@tabler/icons-react';
import { useState, type FormEvent } from 'react';
import { useI18n } from '@/i18n/I18nProvider';
import type { SecurityStatus } from '@/lib/commands/types';
import { BrandMark } from './BrandMark';
import classes from './Screens.module.css';

export const PIN_MIN = 6;
export const PIN_MAX = 12;

const onlyDigits = (text: string) => text.replace(/\D/g, '').slice(0, PIN_MAX);

export interface LockScreenProps {
  /** The status the screen was shown with; it decides the failure line. */
  status: SecurityStatus;
  onUnlock: (pin: string) => Promise<void>;
}

export function LockScreen({ status, onUnlock }: LockScreenProps) {
  const { t } = useI18n();
  const [pin, setPin] = useState('');
  const [busy, setBusy] = useState(false);
  const [failed, setFailed] = useState(false);

  const submit = async (event: FormEvent) => {
    event.preventDefault();
    if (busy || pin.length < PIN_MIN) return;
    setBusy(true);
    setFailed(false);
    try {
      await onUnlock(pin);
    } catch {
      setFailed(true);
    } finally {
      setPin('');
      setBusy(false);
    }
  };

  return (
    <div className={classes.centre}>
      <Paper withBorder p="xl" radius="md" className={classes.card} component="form" onSubmit={submit}>
        <Stack gap="md">
          <Group gap="sm">
            <BrandMark size={40} />
            <IconLock aria-hidden size={28} />
          </Group>
          <Title order={1} size="h3">
            {t('privacy.lock.title')}
          </Title>
          <Text c="dimmed">{t('privacy.lock.subtitle')}</Text>
          <PasswordInput
            label={t('privacy.lock.pin')}
            value={pin}
            onChange={(event) => setPin(onlyDigits(event.currentTarget.value))}
            autoFocus
            inputMode="numeric"
            pattern={`[0-9]{${PIN_MIN},${PIN_MAX}}`}
            minLength={PIN_MIN}
            maxLength={PIN_MAX}
            autoComplete="off"
            visibilityToggleButtonProps={{ 'aria-hidden': true, tabIndex: -1 }}
          />
          {failed ? (
            <Alert color="red" role="alert">
              {status.retryAfterSeconds > 0 ? t('privacy.lock.rateLimited') : t('privacy.lock.invalid')}
            </Alert>
          ) : null}
          <Button type="submit" disabled={busy || pin.length < PIN_MIN}>
            {busy ? t('privacy.lock.unlocking') : t('privacy.lock.unlock')}
          </Button>
          <Text size="sm" c="dimmed">
            {t('privacy.lock.localOnly')}
          </Text>
        </Stack>
      </Paper>
    </div>
  );
}
