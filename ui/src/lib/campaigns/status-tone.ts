// The pill colour of a campaign, run or recipient status.
import type { Tone } from '@/components/StatusPill';

/** In the campaign list and on the reports page: only completed, failed and running stand out. */
export function listStatusTone(status: string): Tone {
  if (status === 'completed') return 'success';
  if (status === 'failed') return 'danger';
  if (status === 'running') return 'info';
  return 'warning';
}

/** In the report view, where a cancelled campaign or run reads as a failure too. */
export function reportStatusTone(status: string): Tone {
  return status === 'cancelled' ? 'danger' : listStatusTone(status);
}
