// The top bar's language selector and theme button. Their failures leave the snapshot as it was
// and show nothing.
import { ActionIcon, NativeSelect, Tooltip } from '@mantine/core';
import { IconMoon, IconSun } from '@tabler/icons-react';
import { useApp } from '@/lib/app-context';
import type { EffectiveTheme } from '@/app/theme';
import { useI18n } from '@/i18n/I18nProvider';

const ignore = () => undefined;

const languages = [
  { value: 'en', label: 'English' },
  { value: 'zh-CN', label: '简体中文' },
  { value: 'ms-MY', label: 'Bahasa Melayu' },
];

export function LanguageSelect() {
  const { t } = useI18n();
  const { snapshot, savePreferences } = useApp();
  return (
    <NativeSelect
      aria-label={t('settings.language')}
      size="xs"
      value={snapshot.preferences.locale}
      data={languages}
      onChange={(event) => savePreferences({ ...snapshot.preferences, locale: event.currentTarget.value }).catch(ignore)}
    />
  );
}

export function ThemeButton({ effective }: { effective: EffectiveTheme }) {
  const { t } = useI18n();
  const { snapshot, savePreferences } = useApp();
  const label = `${t('settings.theme')}: ${t(effective === 'dark' ? 'settings.dark' : 'settings.light')}`;
  return (
    <Tooltip label={label}>
      <ActionIcon
        variant="default"
        size="lg"
        aria-label={label}
        onClick={() =>
          savePreferences({ ...snapshot.preferences, theme: effective === 'dark' ? 'light' : 'dark' }).catch(ignore)
        }
      >
        {effective === 'dark' ? <IconMoon size={18} /> : <IconSun size={18} />}
      </ActionIcon>
    </Tooltip>
  );
}
