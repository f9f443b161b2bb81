// Runs the contact sync once when the shell mounts, then polls it. A run that changed contacts
// raises the window event, which invalidates the cached contact queries.
import { useEffect } from 'react';
import { isInShell } from '@/lib/commands/bridge';
import { CONTACT_SYNC_APPLIED_EVENT } from '@/lib/window-events';
import { pollContactSync } from '../api/poll-contact-sync';
import { runContactSync, type ContactSyncResult } from '../api/run-contact-sync';

export const CONTACT_SYNC_POLL_MS = 5_000;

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
    call(() => runContactSync(true));
    const timer = window.setInterval(() => call(() => pollContactSync()), CONTACT_SYNC_POLL_MS);
    return () => {
      live = false;
      window.clearInterval(timer);
    };
  }, []);
}
