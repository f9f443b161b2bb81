// The contact sync with sibling apps: one full run, and the cheaper poll between runs.
import { send } from '@/generated/commandTable';

export interface ContactSyncResult {
  applied: number;
  archived: number;
  deleted: number;
  [member: string]: unknown;
}

/** One sync run; `automatic` marks the run the window starts by itself. */
export const runContactSync = (automatic: boolean) => send<ContactSyncResult>('contactSyncRun', automatic);
