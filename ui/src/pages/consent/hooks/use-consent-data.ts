// The dashboard and the contacts, fetched together. Loads may overlap (a toggle during a reload,
// the contact-sync event); the answer that arrives last is the one shown, and nothing lands
// after the page is gone. A failed load keeps what was shown.
import { useCallback, useEffect, useRef, useState } from 'react';
import { getConsentDashboard } from '../api/get-consent-dashboard';
import { listContacts } from '../api/list-contacts';
import type { ConsentContact, ConsentDashboard } from '../types/consent';

export function useConsentData(onLoaded: (dashboard: ConsentDashboard) => void, onFailed: (error: unknown) => void) {
  const [dashboard, setDashboard] = useState<ConsentDashboard | null>(null);
  const [contacts, setContacts] = useState<ConsentContact[]>([]);
  const [running, setRunning] = useState(0);
  const live = useRef(true);
  const handlers = useRef({ onLoaded, onFailed });
  handlers.current = { onLoaded, onFailed };

  useEffect(() => {
    live.current = true;
    return () => {
      live.current = false;
    };
  }, []);

  /** Loads both; resolves when done, whatever the outcome. */
  const load = useCallback(async (includeRemoved: boolean) => {
    setRunning((n) => n + 1);
    try {
      const [nextDashboard, page] = await Promise.all([getConsentDashboard(includeRemoved), listContacts()]);
      if (!live.current) return;
      setDashboard(nextDashboard);
      setContacts(page.data);
      handlers.current.onLoaded(nextDashboard);
    } catch (error) {
      if (live.current) handlers.current.onFailed(error);
    } finally {
      if (live.current) setRunning((n) => n - 1);
    }
  }, []);

  return { dashboard, contacts, loading: running > 0, load };
}
