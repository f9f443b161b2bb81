import { Radio, Stack, Title } from '@mantine/core';
import { useI18n } from '@/i18n/I18nProvider';
import type { SectionProps } from './section-props';

export function AppearanceSection({ working, onChange }: SectionProps) {
  const { t } = useI18n();
  // A stored value outside the three choices marks none of them, and a save keeps it.
  const value = ['system', 'light', 'dark'].includes(working.theme) ? working.theme : null;
  return (
    <Stack gap="md">
      <Title order={2} size="h3">
        {t('settings.appearance')}
      </Title>
      <Radio.Group label={t('settings.theme')} value={value} onChange={(theme) => onChange({ theme })}>
        <Stack gap="sm" mt="xs">
          <Radio value="system" label={t('settings.themeSystem')} description={t('settings.themeSystemDetail')} />
          <Radio value="light" label={t('settings.light')} description={t('settings.themeLightDetail')} />
          <Radio value="dark" label={t('settings.dark')} description={t('settings.themeDarkDetail')} />
        </Stack>
      </Radio.Group>
    </Stack>
  );
}
