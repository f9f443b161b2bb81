// How a job reads on screen: its labels, badge tone, progress and the actions it offers.
import type { Tone } from '@/components/StatusPill';
import type { JobAction, JobRecord } from '../types/job';

export const jobStatuses = ['pending', 'running', 'paused', 'completed', 'failed', 'cancelled'] as const;

const statusTones: Record<string, Tone> = {
  pending: 'info',
  running: 'info',
  paused: 'warning',
  completed: 'success',
  failed: 'danger',
  cancelled: 'neutral',
};

export const statusTone = (status: string): Tone => statusTones[status] ?? 'neutral';

const namedTypes = new Set([
  'validation',
  'export',
  'data_export',
  'backup',
  'restore',
  'index_rebuild',
  'local_reminder',
  'workflow_delay',
  'workflow_run',
  'contact_import',
]);

export const typeLabelKey = (jobType: string) => `jobs.type.${namedTypes.has(jobType) ? jobType : 'other'}`;

/** Percent done, rounded and capped at 100; 0 when the total is unknown (0 or less). */
export function progressPercent(current: number, total: number): number {
  if (total <= 0) return 0;
  return Math.min(100, Math.round((current / total) * 100));
}

/** The actions a job offers, in button order. */
export function jobActions(job: Pick<JobRecord, 'status' | 'jobType'>): JobAction[] {
  const actions: JobAction[] = [];
  if (job.status === 'pending' || job.status === 'running') actions.push('pause');
  if (job.status === 'paused') actions.push('resume');
  // A reminder that failed is past its moment; retrying it would deliver it late.
  if (job.status === 'failed' && job.jobType !== 'local_reminder') actions.push('retry');
  if (job.status === 'pending' || job.status === 'running' || job.status === 'paused') actions.push('cancel');
  return actions;
}
