import { Radio, Stack, Text, Title, VisuallyHidden } from '@mantine/core';
import { useI18n } from '@/i18n/I18nProvider';
import type { SectionProps } from './section-props';

// Each language is named in its own language, so these names are not catalogue texts.
const languages = [
  { code: 'en', name: 'English' },
  { code: 'zh-CN', name: '简体中文' },
  { code: 'ms-MY', name: 'Bahasa Melayu (Malaysia)' },
];

export function LanguageSection({ working, onChange }: SectionProps) {
  const { t } = useI18n();
  return (
    <Stack gap="md">
      <Title order={2} size="h3">
        {t('settings.language')}
      </Title>
      <Radio.Group
        label={<VisuallyHidden>{t('settings.language')}</VisuallyHidden>}
        value={working.locale}
        onChange={(locale) => onChange({ locale })}
      >
        <Stack gap="sm">
          {languages.map(({ code, name }) => (
            <Radio
              key={code}
              value={code}
              label={
                <Text fw={700} span>
                  {name}
                </Text>
              }
              description={code}
            />
          ))}
        </Stack>
      </Radio.Group>
    </Stack>
  );
}
