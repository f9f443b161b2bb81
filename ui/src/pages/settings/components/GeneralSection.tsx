import { NativeSelect, Stack, Switch, Text, Title } from '@mantine/core';
import { useApp } from '@/lib/app-context';
import { useI18n } from '@/i18n/I18nProvider';
import type { SectionProps } from './section-props';

const dateFormats = [
  ['system', 'settings.dateSystem'],
  ['dmy', 'settings.dateDmy'],
  ['mdy', 'settings.dateMdy'],
  ['ymd', 'settings.dateYmd'],
] as const;

const closeBehaviors = [
  ['quit', 'settings.closeQuit'],
  ['minimize', 'settings.closeMinimize'],
  ['tray', 'settings.closeTray'],
] as const;

export function GeneralSection({ working, onChange }: SectionProps) {
  const { t, formatDate } = useI18n();
  const { platform } = useApp().snapshot;
  const options = (list: ReadonlyArray<readonly [string, string]>) =>
    list.map(([value, key]) => ({ value, label: t(key) ?? value }));
  return (
    <Stack gap="md">
      <Title order={2} size="h3">
        {t('settings.general')}
      </Title>
      <div>
        <NativeSelect
          label={t('settings.dateFormat')}
          value={working.dateFormat}
          data={options(dateFormats)}
          onChange={(event) => onChange({ dateFormat: event.currentTarget.value })}
        />
        {/* The preview uses the format in force, so it changes only after a save. */}
        <Text size="sm" c="dimmed" mt={4}>
          {t('settings.datePreview')}: {formatDate(Date.now())}
        </Text>
      </div>
      <Switch
        label={t('settings.notifications')}
        description={t('settings.notificationsDetail')}
        checked={working.notifications}
        disabled={!platform.localNotifications}
        onChange={() => onChange({ notifications: !working.notifications })}
      />
      <Switch
        label={t('settings.launchAtStartup')}
        description={t(platform.launchAtStartup ? 'settings.launchAtStartupDetail' : 'settings.platformUnsupported')}
        checked={working.launchAtStartup}
        disabled={!platform.launchAtStartup}
        onChange={() => onChange({ launchAtStartup: !working.launchAtStartup })}
      />
      <NativeSelect
        label={t('settings.closeBehavior')}
        description={t('settings.closeBehaviorDetail')}
        value={working.closeBehavior}
        data={options(closeBehaviors)}
        disabled={!platform.windowCloseBehavior}
        onChange={(event) => onChange({ closeBehavior: event.currentTarget.value })}
      />
    </Stack>
  );
}
