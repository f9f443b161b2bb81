// Step 6: start when started or once at a local time, and an optional automatic restart.
import { Alert, Card, Group, NativeSelect, NumberInput, Radio, Stack, Switch, Text, TextInput } from '@mantine/core';
import { IconDeviceDesktop } from '@tabler/icons-react';
import { usePageText } from '@/lib/use-page-text';
import { REPEAT_UNITS, repeatInterval, repeatMonthDay, type WizardState } from '../draft';

export interface ScheduleStepProps {
  state: WizardState;
  update: (patch: Partial<WizardState>) => void;
}

export function ScheduleStep({ state, update }: ScheduleStepProps) {
  const { t } = usePageText();
  const { repeat } = state;
  const setRepeat = (patch: Partial<WizardState['repeat']>) => update({ repeat: { ...repeat, ...patch } });
  return (
    <Stack>
      <Text c="dimmed">{t('campaigns.scheduleHelp')}</Text>
      <Radio.Group value={state.scheduleLater ? 'later' : 'now'} onChange={(value) => update({ scheduleLater: value === 'later' })}>
        <Stack gap="sm">
          <Radio value="now" label={t('campaigns.sendNow')} description={t('campaigns.sendNowHelp')} />
          <Radio value="later" label={t('campaigns.scheduleOnce')} description={t('campaigns.scheduleOnceHelp')} />
        </Stack>
      </Radio.Group>
      {state.scheduleLater ? (
        <TextInput
          type="datetime-local"
          label={t('campaigns.scheduledTime')}
          value={state.scheduledText}
          onChange={(event) => update({ scheduledText: event.currentTarget.value })}
          maw={280}
        />
      ) : null}
      <Card withBorder>
        <Switch
          label={t('campaigns.repeat.title')}
          description={t('campaigns.repeat.help')}
          checked={repeat.enabled}
          onChange={(event) => setRepeat({ enabled: event.currentTarget.checked })}
        />
        {repeat.enabled ? (
          <Group mt="sm" align="flex-start">
            <NumberInput
              label={t('campaigns.repeat.every')}
              min={1}
              max={10_000}
              allowDecimal={false}
              allowNegative={false}
              value={repeat.interval}
              onChange={(value) => setRepeat({ interval: repeatInterval(value) })}
              w={140}
            />
            <NativeSelect
              label={t('campaigns.repeat.unit')}
              value={repeat.unit}
              data={REPEAT_UNITS.map((unit) => ({ value: unit, label: t(`campaigns.repeat.${unit}`) }))}
              onChange={(event) => setRepeat({ unit: event.currentTarget.value })}
            />
            {repeat.unit === 'month' ? (
              <NumberInput
                label={t('campaigns.repeat.monthDay')}
                description={t('campaigns.repeat.monthDayHelp')}
                min={1}
                max={31}
                allowDecimal={false}
                value={repeat.monthDay}
                onChange={(value) => setRepeat({ monthDay: repeatMonthDay(value) })}
                w={220}
              />
            ) : null}
          </Group>
        ) : null}
      </Card>
      <Alert variant="light" color="yellow" icon={<IconDeviceDesktop size={16} />} title={t('campaigns.desktopRequirement')}>
        {t('campaigns.desktopRequirementHelp')}
      </Alert>
    </Stack>
  );
}
