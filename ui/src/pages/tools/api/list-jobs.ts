import { send } from '@/generated/commandTable';
import { queryRoots } from '@/lib/query-client';
import { JOBS_PAGE_SIZE, type JobPage } from '../types/job';

export const jobsQueryKey = (status: string) => [queryRoots.jobs, 'list', status] as const;

/** The first page of jobs with the status, or every job for "all". */
export const listJobs = (status: string) => send<JobPage>('listJobs', { status, page: 1, pageSize: JOBS_PAGE_SIZE });
