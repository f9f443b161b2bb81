import { Button, Code, Group, Paper, Progress, Stack, Text } from '@mantine/core';
import { IconPlayerPause, IconPlayerPlay, IconRotate2, IconX } from '@tabler/icons-react';
import { StatusPill } from '@/components/StatusPill';
import { useI18n } from '@/i18n/I18nProvider';
import type { JobAction, JobRecord } from '../types/job';
import { jobActions, progressPercent, statusTone, typeLabelKey } from './job-display';

const actionLooks: Record<JobAction, { key: string; icon: typeof IconX; color?: string }> = {
  pause: { key: 'jobs.pause', icon: IconPlayerPause },
  resume: { key: 'jobs.resume', icon: IconPlayerPlay },
  retry: { key: 'jobs.retry', icon: IconRotate2 },
  cancel: { key: 'jobs.cancel', icon: IconX, color: 'red' },
};

export interface JobRowProps {
  job: JobRecord;
  /** Disables the row's buttons while its control request runs. */
  busy: boolean;
  onAction: (job: JobRecord, action: JobAction) => void;
}

export function JobRow({ job, busy, onAction }: JobRowProps) {
  const { t, formatDate } = useI18n();
  const typeLabel = t(typeLabelKey(job.jobType));
  const percent = progressPercent(job.progressCurrent, job.progressTotal);
  const note = job.cancelRequested ? 'jobs.cancelRequested' : job.pauseRequested ? 'jobs.pauseRequested' : null;
  const entry = (key: string, value: string | number) => (
    <Text size="sm" c="dimmed" span>
      {t(key)}: {value}
    </Text>
  );
  return (
    <Paper component="li" withBorder p="sm" data-job-id={job.id}>
      <Stack gap="xs">
        <Group gap="sm">
          <Text fw={700}>{typeLabel}</Text>
          <StatusPill tone={statusTone(job.status)}>{t(`jobs.${job.status}`) ?? job.status}</StatusPill>
          {note ? (
            <Text size="xs" c="dimmed">
              {t(note)}
            </Text>
          ) : null}
        </Group>
        <Progress.Root>
          <Progress.Section value={percent} aria-label={typeLabel} />
        </Progress.Root>
        <Group gap="md">
          {entry('jobs.attempts', `${job.attemptCount}/${job.maxAttempts}`)}
          {entry('jobs.checkpoint', job.checkpointSequence)}
          {entry('jobs.updated', formatDate(job.updatedAt))}
          {job.status === 'pending' && job.scheduledAt !== null ? entry('jobs.scheduled', formatDate(job.scheduledAt)) : null}
          {job.lastErrorCode ? <Code>{job.lastErrorCode}</Code> : null}
        </Group>
        <Group gap="xs">
          {jobActions(job).map((action) => {
            const { key, icon: Icon, color } = actionLooks[action];
            return (
              <Button
                key={action}
                size="xs"
                variant={color ? 'light' : 'default'}
                color={color}
                leftSection={<Icon size={16} aria-hidden />}
                disabled={busy}
                onClick={() => onAction(job, action)}
              >
                {t(key)}
              </Button>
            );
          })}
        </Group>
      </Stack>
    </Paper>
  );
}
