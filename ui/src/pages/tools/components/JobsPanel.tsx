// The job queue panel: the first page of jobs for a status filter, the per-status counts and the
// controls of each job. It loads on display, on a filter change, on refresh, after a control and
// when `changeCount` moves; it never polls.
import { Alert, Button, Group, NativeSelect, Stack, Text, Title } from '@mantine/core';
import { IconRefresh } from '@tabler/icons-react';
import { useQuery } from '@tanstack/react-query';
import { useEffect, useRef, useState } from 'react';
import { Figure } from '@/components/Figure';
import { useI18n } from '@/i18n/I18nProvider';
import { controlJob } from '../api/control-job';
import { jobsQueryKey, listJobs } from '../api/list-jobs';
import { emptyJobPage, type JobAction, type JobRecord } from '../types/job';
import { JobRow } from './JobRow';
import { jobStatuses } from './job-display';

const summaryOrder = ['active', 'pending', 'running', 'paused', 'failed', 'completed'] as const;

export interface JobsPanelProps {
  /** Bumped by the other tool panels after they start or finish work; 0 by default. */
  changeCount?: number;
}

export function JobsPanel({ changeCount = 0 }: JobsPanelProps) {
  const { t } = useI18n();
  const [statusFilter, setStatusFilter] = useState('all');
  const [actionFailed, setActionFailed] = useState(false);
  const [busyJobId, setBusyJobId] = useState<string | null>(null);
  const jobs = useQuery({ queryKey: jobsQueryKey(statusFilter), queryFn: () => listJobs(statusFilter) });
  const jobPage = jobs.data ?? emptyJobPage();
  const isLoading = jobs.isFetching;
  const hasError = actionFailed || jobs.isError;

  const load = async () => {
    setActionFailed(false);
    await jobs.refetch();
  };

  // The other panels' changes load the list again; the first value is the mount's own load.
  const seenChange = useRef(changeCount);
  useEffect(() => {
    if (seenChange.current === changeCount) return;
    seenChange.current = changeCount;
    void jobs.refetch();
  }, [changeCount, jobs]);

  const act = async (job: JobRecord, action: JobAction) => {
    if (action === 'cancel' && !window.confirm(t('jobs.cancelConfirm'))) return;
    setBusyJobId(job.id);
    setActionFailed(false);
    try {
      await controlJob(job.id, action);
      await load();
    } catch {
      setActionFailed(true);
    } finally {
      setBusyJobId(null);
    }
  };

  return (
    <Stack component="section" gap="md" aria-labelledby="jobs-title">
      <div>
        <Title id="jobs-title" order={2} size="h3">
          {t('jobs.title')}
        </Title>
        <Text c="dimmed">{t('jobs.subtitle')}</Text>
      </div>
      <Group align="flex-end">
        <NativeSelect
          label={t('jobs.filter')}
          value={statusFilter}
          onChange={(event) => setStatusFilter(event.currentTarget.value)}
          data={[
            { value: 'all', label: t('jobs.filter.all') ?? 'all' },
            ...jobStatuses.map((s) => ({ value: s, label: t(`jobs.${s}`) ?? s })),
          ]}
        />
        <Button
          variant="default"
          leftSection={<IconRefresh size={16} aria-hidden />}
          disabled={isLoading}
          onClick={() => void load()}
        >
          {t('jobs.refresh')}
        </Button>
      </Group>
      <Group gap="lg" role="group" aria-label={t('jobs.title')}>
        {summaryOrder.map((name) => (
          <Figure key={name} data-summary={name} value={jobPage.summary[name]} label={t(`jobs.${name}`)} />
        ))}
      </Group>
      {hasError ? (
        <Alert color="yellow" role="alert">
          {t('jobs.error')}
        </Alert>
      ) : null}
      {isLoading ? <Text>{t('jobs.loading')}</Text> : null}
      {!isLoading && jobPage.data.length === 0 ? <Text>{t('jobs.empty')}</Text> : null}
      {!isLoading && jobPage.data.length > 0 ? (
        <Stack component="ul" gap="sm" p={0} m={0} style={{ listStyle: 'none' }}>
          {jobPage.data.map((job) => (
            <JobRow key={job.id} job={job} busy={busyJobId === job.id} onAction={(j, a) => void act(j, a)} />
          ))}
        </Stack>
      ) : null}
    </Stack>
  );
}
