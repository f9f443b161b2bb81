// The automatic update check, once, a while after each snapshot is put in place.
import { useEffect } from 'react';
import { commandClient } from '@/lib/commands/client';
import type { BootstrapSnapshot } from '@/lib/commands/types';

export const UPDATE_CHECK_DELAY_MS = 15_000;
export const UPDATE_STATUS_EVENT = 'lumapost:update-status';

export function useUpdateCheck(snapshot: BootstrapSnapshot | null) {
  useEffect(() => {
    if (!snapshot) return;
    const timer = window.setTimeout(() => {
      commandClient.checkForUpdates(false).then(
        (status) => window.dispatchEvent(new CustomEvent(UPDATE_STATUS_EVENT, { detail: status })),
        () => undefined,
      );
    }, UPDATE_CHECK_DELAY_MS);
    return () => window.clearTimeout(timer);
  }, [snapshot]);
}
