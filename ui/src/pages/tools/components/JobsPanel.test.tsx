import { screen, waitFor, within } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { afterEach, describe, expect, it, vi } from 'vitest';
import { axeViolations } from '@/test/axe';
import { failsWith, installFakeBridge } from '@/test/fakeBridge';
import { renderWithProviders } from '@/test/render';
import { emptyJobPage, type JobPage, type JobRecord } from '../types/job';
import { JobsPanel } from './JobsPanel';
import { jobActions, progressPercent } from './job-display';

let nextId = 0;
const job = (over: Partial<JobRecord> = {}): JobRecord => ({
  id: `job-${++nextId}`,
  jobType: 'backup',
  status: 'pending',
  priority: 0,
  progressCurrent: 0,
  progressTotal: 0,
  progressMessageKey: null,
  scheduledAt: null,
  startedAt: null,
  completedAt: null,
  attemptCount: 0,
  maxAttempts: 3,
  pauseRequested: false,
  cancelRequested: false,
  lastErrorCode: null,
  lastErrorDetailSafe: null,
  lastErrorRetryable: null,
  checkpointSequence: 0,
  createdAt: Date.UTC(2026, 0, 2),
  updatedAt: Date.UTC(2026, 0, 2),
  ...over,
});

const pageOf = (data: JobRecord[], summary: Partial<JobPage['summary']> = {}): JobPage => ({
  ...emptyJobPage(),
  data,
  total: data.length,
  summary: { ...emptyJobPage().summary, ...summary },
});

const rowOf = (id: string) => document.querySelector(`[data-job-id="${id}"]`) as HTMLElement;

afterEach(() => vi.restoreAllMocks());

describe('progress and actions', () => {
  it.each([
    [1, 3, 33],
    [3, 4, 75],
    [5, 4, 100],
    [0, 0, 0],
    [2, -1, 0],
  ])('%i of %i is %i percent', (current, total, percent) => {
    expect(progressPercent(current, total)).toBe(percent);
  });

  it.each([
    ['pending', 'backup', ['pause', 'cancel']],
    ['running', 'backup', ['pause', 'cancel']],
    ['paused', 'backup', ['resume', 'cancel']],
    ['failed', 'campaign_send', ['retry']],
    ['failed', 'local_reminder', []],
    ['completed', 'backup', []],
    ['cancelled', 'backup', []],
  ])('a %s %s job offers %j', (status, jobType, actions) => {
    expect(jobActions({ status, jobType })).toEqual(actions);
  });
});

describe('jobs panel', () => {
  it('lists the jobs with type labels, notes, progress bars and the summary of all jobs', async () => {
    const rows = [
      job({ status: 'running', progressCurrent: 1, progressTotal: 3, pauseRequested: true }),
      job({ status: 'running', jobType: 'retention', progressCurrent: 3, progressTotal: 4, pauseRequested: true, cancelRequested: true }),
      job({ status: 'pending', jobType: 'contact_import', progressCurrent: 5, progressTotal: 4, scheduledAt: null }),
      job({ status: 'failed', jobType: 'campaign_send', lastErrorCode: 'NETWORK_ERROR', lastErrorDetailSafe: 'timeout' }),
    ];
    const fake = installFakeBridge({ list_jobs: pageOf(rows, { active: 3, running: 2, pending: 1, failed: 1 }) });
    renderWithProviders(<JobsPanel />);
    expect(screen.getByText('Loading local jobs…')).toBeInTheDocument();
    await screen.findByRole('list');
    expect(fake.callsOf('list_jobs')).toEqual([{ query: { status: 'all', page: 1, pageSize: 20 } }]);
    const bars = screen.getAllByRole('progressbar').map((bar) => bar.getAttribute('aria-valuenow'));
    expect(bars).toEqual(['33', '75', '100', '0']);
    expect(within(rowOf(rows[0].id)).getByText('Pause requested')).toBeInTheDocument();
    expect(within(rowOf(rows[1].id)).getByText('Local background job')).toBeInTheDocument();
    expect(within(rowOf(rows[1].id)).getByText('Cancellation requested')).toBeInTheDocument();
    expect(within(rowOf(rows[1].id)).queryByText('Pause requested')).not.toBeInTheDocument();
    expect(within(rowOf(rows[2].id)).queryByText(/Next attempt/)).not.toBeInTheDocument();
    expect(within(rowOf(rows[3].id)).getByText('NETWORK_ERROR')).toBeInTheDocument();
    expect(screen.queryByText('timeout')).not.toBeInTheDocument();
    const summary = screen.getByRole('group', { name: 'Job queue' });
    expect(summary).toHaveTextContent('3 Active1 Pending2 Running0 Paused1 Failed0 Completed');
    expect(await axeViolations(document.body)).toEqual([]);
  });

  it('reloads with the chosen status', async () => {
    const fake = installFakeBridge({ list_jobs: pageOf([]) });
    renderWithProviders(<JobsPanel />);
    expect(await screen.findByText('No jobs match this view.')).toBeInTheDocument();
    await userEvent.selectOptions(screen.getByLabelText('Job status'), 'failed');
    await waitFor(() => expect(fake.callsOf('list_jobs')).toHaveLength(2));
    expect(fake.callsOf('list_jobs')[1]).toEqual({ query: { status: 'failed', page: 1, pageSize: 20 } });
  });

  it('sends nothing when the cancel confirmation is declined and leaves the buttons enabled', async () => {
    const row = job({ status: 'running' });
    const fake = installFakeBridge({ list_jobs: pageOf([row]), control_job: row });
    const confirm = vi.spyOn(window, 'confirm').mockReturnValue(false);
    renderWithProviders(<JobsPanel />);
    await userEvent.click(await screen.findByRole('button', { name: 'Cancel job' }));
    expect(confirm).toHaveBeenCalledWith(
      'Cancel this local job? Completed work and checkpoints will remain in history.',
    );
    expect(fake.callsOf('control_job')).toEqual([]);
    expect(screen.getByRole('button', { name: 'Cancel job' })).toBeEnabled();
    expect(screen.getByRole('button', { name: 'Pause' })).toBeEnabled();
  });

  it('cancels after the confirmation and reloads', async () => {
    const row = job({ status: 'paused' });
    const fake = installFakeBridge({ list_jobs: pageOf([row]), control_job: row });
    vi.spyOn(window, 'confirm').mockReturnValue(true);
    renderWithProviders(<JobsPanel />);
    await userEvent.click(await screen.findByRole('button', { name: 'Cancel job' }));
    await waitFor(() => expect(fake.callsOf('list_jobs')).toHaveLength(2));
    expect(fake.callsOf('control_job')).toEqual([{ input: { jobId: row.id, action: 'cancel' } }]);
  });

  it('retries a failed job without asking, and shows the raised attempts after the reload', async () => {
    const failed = job({ status: 'failed', attemptCount: 3, maxAttempts: 3, lastErrorCode: 'NETWORK_ERROR' });
    const retried = { ...failed, status: 'pending', maxAttempts: 6, lastErrorCode: null };
    const fake = installFakeBridge({ list_jobs: pageOf([failed]) });
    fake.handlers.control_job = () => {
      fake.handlers.list_jobs = pageOf([retried]);
      return retried;
    };
    const confirm = vi.spyOn(window, 'confirm');
    renderWithProviders(<JobsPanel />);
    expect(await screen.findByText('Attempts: 3/3')).toBeInTheDocument();
    await userEvent.click(screen.getByRole('button', { name: 'Retry from checkpoint' }));
    expect(await screen.findByText('Attempts: 3/6')).toBeInTheDocument();
    expect(fake.callsOf('control_job')).toEqual([{ input: { jobId: failed.id, action: 'retry' } }]);
    expect(confirm).not.toHaveBeenCalled();
    expect(screen.queryByRole('button', { name: 'Retry from checkpoint' })).not.toBeInTheDocument();
  });

  it('keeps the last rows and shows the warning when a control fails, without reloading', async () => {
    const row = job({ status: 'pending' });
    const fake = installFakeBridge({
      list_jobs: pageOf([row]),
      control_job: failsWith('CONFLICT', 'errors.conflict', 'job is running'),
    });
    renderWithProviders(<JobsPanel />);
    await userEvent.click(await screen.findByRole('button', { name: 'Pause' }));
    expect(await screen.findByRole('alert')).toHaveTextContent(
      'The local queue could not be loaded. Your job data remains safe.',
    );
    expect(screen.queryByText('job is running')).not.toBeInTheDocument();
    expect(fake.callsOf('list_jobs')).toHaveLength(1);
    expect(rowOf(row.id)).toBeInTheDocument();
    fake.handlers.list_jobs = pageOf([]);
    await userEvent.click(screen.getByRole('button', { name: 'Refresh queue' }));
    expect(await screen.findByText('No jobs match this view.')).toBeInTheDocument();
    expect(screen.queryByRole('alert')).not.toBeInTheDocument();
  });
});
