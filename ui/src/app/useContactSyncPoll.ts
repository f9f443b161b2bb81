// Runs the contact sync once when the shell mounts, then polls it; pages reload on the event.
import { useEffect } from 'react';
import { isInShell } from '@/lib/commands/bridge';
import { commandClient } from '@/lib/commands/client';
import type { ContactSyncResult } from '@/lib/commands/types';

export const CONTACT_SYNC_POLL_MS = 5_000;
export const CONTACT_SYNC_APPLIED_EVENT = 'lumapost:contact-sync-applied';

const changedSomething = (r: ContactSyncResult | null | undefined) =>
  !!r && (r.applied ?? 0) + (r.archived ?? 0) + (r.deleted ?? 0) > 0;

export function useContactSyncPoll() {
  useEffect(() => {
    if (!isInShell()) return;
    let open = false;
    let live = true;
    const call = (request: () => Promise<ContactSyncResult>) => {
      if (open) return;
      open = true;
      request()
        .then((result) => {
          if (live && changedSomething(result)) window.dispatchEvent(new Event(CONTACT_SYNC_APPLIED_EVENT));
        })
        .catch(() => undefined)
        .finally(() => {
          open = false;
        });
    };
    call(() => commandClient.runContactSync(true));
    const timer = window.setInterval(() => call(() => commandClient.pollContactSync()), CONTACT_SYNC_POLL_MS);
    return () => {
      live = false;
      window.clearInterval(timer);
    };
  }, []);
}
