import { failsWith, installFakeBridge } from '@/test/fakeBridge';
import { runPageSuite } from '@/test/page-suite';
import { renderWithProviders } from '@/test/render';
import { emptyJobPage } from './types/job';
import { ToolsPage } from './ToolsPage';

const backupJob = {
  id: 'job-1', jobType: 'backup', status: 'pending', priority: 0, progressCurrent: 0, progressTotal: 0,
  progressMessageKey: null, scheduledAt: null, startedAt: null, completedAt: null, attemptCount: 0, maxAttempts: 3,
  pauseRequested: false, cancelRequested: false, lastErrorCode: null, lastErrorDetailSafe: null,
  lastErrorRetryable: null, checkpointSequence: 0, createdAt: Date.UTC(2026, 0, 2), updatedAt: Date.UTC(2026, 0, 2),
};

runPageSuite('tools page', {
  install: () => installFakeBridge({ list_jobs: { ...emptyJobPage(), data: [backupJob], total: 1 } }),
  installFailing: () =>
    installFakeBridge({
      list_jobs: failsWith('DATABASE_BUSY', 'errors.databaseBusy'),
    }),
  render: () => renderWithProviders(<ToolsPage />),
  heading: 'Tools',
  loadedText: 'Local backup',
  errorText: 'The local queue could not be loaded. Your job data remains safe.',
});
