// The fourth step: the send day and time, the zone, what happens to a missed run, February 29
// and the optional date bounds. The number fields start from the draft each time the step shows
// and send only numbers, so a half-typed "-" never reaches the draft.
import { Alert, NativeSelect, NumberInput, SimpleGrid, Stack, TextInput } from '@mantine/core';
import { usePageText } from '@/lib/use-page-text';
import type { OccasionScheduleInput } from '../types/occasion';
import { TIME_ZONES } from './editor-model';

export interface ScheduleStepProps {
  schedule: OccasionScheduleInput;
  onChange: (schedule: OccasionScheduleInput) => void;
}

export function ScheduleStep({ schedule, onChange }: ScheduleStepProps) {
  const { t } = usePageText();
  const set = (change: Partial<OccasionScheduleInput>) => onChange({ ...schedule, ...change });
  const numeric = (name: 'offsetDays' | 'catchUpHours') => (value: number | string) => {
    if (typeof value === 'number') set({ [name]: value });
  };
  /** An emptied date field removes the bound. */
  const bound = (name: 'startsOn' | 'endsOn') => (value: string) => {
    const { [name]: _old, ...rest } = schedule;
    onChange(value === '' ? rest : { ...rest, [name]: value });
  };
  return (
    <Stack gap="md">
      <SimpleGrid cols={{ base: 1, sm: 2 }}>
        <NumberInput
          label={t('occasions.offset')}
          description={t('occasions.offsetHelp')}
          min={-365}
          max={365}
          allowDecimal={false}
          defaultValue={schedule.offsetDays}
          onChange={numeric('offsetDays')}
        />
        <TextInput
          type="time"
          label={t('occasions.sendTime')}
          value={schedule.sendTime}
          onChange={(e) => set({ sendTime: e.currentTarget.value })}
        />
        <NativeSelect
          label={t('occasions.timeZone')}
          value={schedule.timeZone}
          data={[...TIME_ZONES]}
          onChange={(e) => set({ timeZone: e.currentTarget.value })}
        />
        <NativeSelect
          label={t('occasions.missedRun')}
          value={schedule.missedRunPolicy}
          data={[
            { value: 'catch_up', label: t('occasions.catchUp') },
            { value: 'skip', label: t('occasions.skip') },
          ]}
          onChange={(e) => set({ missedRunPolicy: e.currentTarget.value })}
        />
        {schedule.missedRunPolicy === 'catch_up' ? (
          <NumberInput
            label={t('occasions.catchUpWindow')}
            min={1}
            max={168}
            allowDecimal={false}
            defaultValue={schedule.catchUpHours}
            onChange={numeric('catchUpHours')}
          />
        ) : null}
        <NativeSelect
          label={t('occasions.feb29')}
          value={schedule.feb29Policy}
          data={[
            { value: 'feb_28', label: t('occasions.feb28') },
            { value: 'mar_1', label: t('occasions.mar1') },
          ]}
          onChange={(e) => set({ feb29Policy: e.currentTarget.value })}
        />
        <TextInput
          type="date"
          label={t('occasions.startsOn')}
          description={t('occasions.optional')}
          value={schedule.startsOn ?? ''}
          onChange={(e) => bound('startsOn')(e.currentTarget.value)}
        />
        <TextInput
          type="date"
          label={t('occasions.endsOn')}
          description={t('occasions.optional')}
          value={schedule.endsOn ?? ''}
          onChange={(e) => bound('endsOn')(e.currentTarget.value)}
        />
      </SimpleGrid>
      <Alert color="blue" title={t('occasions.localSchedule')}>
        {t('occasions.localScheduleHelp')}
      </Alert>
    </Stack>
  );
}
