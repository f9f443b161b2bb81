// The job queue's records as the tools page reads them.

export type JobStatus = 'pending' | 'running' | 'paused' | 'completed' | 'failed' | 'cancelled';
export type JobAction = 'pause' | 'resume' | 'retry' | 'cancel';

export interface JobRecord {
  id: string;
  jobType: string;
  status: JobStatus | string;
  priority: number;
  progressCurrent: number;
  progressTotal: number;
  progressMessageKey: string | null;
  scheduledAt: number | null;
  startedAt: number | null;
  completedAt: number | null;
  attemptCount: number;
  maxAttempts: number;
  pauseRequested: boolean;
  cancelRequested: boolean;
  lastErrorCode: string | null;
  lastErrorDetailSafe: string | null;
  lastErrorRetryable: boolean | null;
  checkpointSequence: number;
  createdAt: number;
  updatedAt: number;
}

export interface JobSummary {
  active: number;
  pending: number;
  running: number;
  paused: number;
  failed: number;
  completed: number;
}

export interface JobPage {
  data: JobRecord[];
  total: number;
  page: number;
  pageSize: number;
  summary: JobSummary;
}

export const JOBS_PAGE_SIZE = 20;

export const emptyJobPage = (): JobPage => ({
  data: [],
  total: 0,
  page: 1,
  pageSize: JOBS_PAGE_SIZE,
  summary: { active: 0, pending: 0, running: 0, paused: 0, failed: 0, completed: 0 },
});
