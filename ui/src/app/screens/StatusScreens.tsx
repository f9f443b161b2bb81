// The screens shown before the application shell: loading, starting and the start-up failure.
import { Button, Loader, Paper, Stack, Text, Title } from '@mantine/core';
import { useI18n } from '@/i18n/I18nProvider';
import { english } from '@/i18n/catalogue-store';
import { startupFailureTexts } from '@/lib/errorDisplay';
import { BrandMark } from './BrandMark';
import classes from './Screens.module.css';

export function LoadingScreen() {
  return (
    <div className={classes.centre}>
      <Text role="status">{english('common.loading')}</Text>
    </div>
  );
}

export function StartingScreen() {
  const { t } = useI18n();
  return (
    <div className={classes.centre}>
      <Stack align="center" gap="md" role="status">
        <BrandMark alt={t('app.name')} />
        <Loader size="sm" aria-hidden />
        <Title order={1} size="h3">
          {t('app.starting')}
        </Title>
      </Stack>
    </div>
  );
}

/** Always English: the user's locale may be what failed to load. */
export function ErrorScreen({ error, onRetry }: { error: unknown; onRetry: () => void }) {
  const texts = startupFailureTexts(error);
  return (
    <div className={classes.centre} lang="en">
      <Paper withBorder p="xl" radius="md" className={classes.card}>
        <Stack align="center" gap="md">
          <BrandMark alt={english('app.name')} />
          <Title order={1} size="h3">
            {texts.title}
          </Title>
          <Text role="alert" ta="center">
            {texts.message}
          </Text>
          <Button onClick={onRetry}>{texts.retry}</Button>
        </Stack>
      </Paper>
    </div>
  );
}
