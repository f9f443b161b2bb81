// The automatic update check, once, a while after each snapshot is put in place. The frame runs
// it; the status it answers is announced as a window event, which the query cache keeps.
import { useEffect } from 'react';
import type { BootstrapSnapshot } from '@/lib/commands/types';
import { UPDATE_STATUS_EVENT } from '@/lib/window-events';
import { checkForUpdates } from '../api/check-for-updates';

export const UPDATE_CHECK_DELAY_MS = 15_000;

export function useUpdateCheck(snapshot: BootstrapSnapshot | null) {
  useEffect(() => {
    if (!snapshot) return;
    const timer = window.setTimeout(() => {
      checkForUpdates(false).then(
        (status) => window.dispatchEvent(new CustomEvent(UPDATE_STATUS_EVENT, { detail: status })),
        () => undefined,
      );
    }, UPDATE_CHECK_DELAY_MS);
    return () => window.clearTimeout(timer);
  }, [snapshot]);
}
