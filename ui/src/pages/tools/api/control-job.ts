import { send } from '@/generated/commandTable';
import type { JobAction, JobRecord } from '../types/job';

export const controlJob = (jobId: string, action: JobAction) => send<JobRecord>('controlJob', { jobId, action });
