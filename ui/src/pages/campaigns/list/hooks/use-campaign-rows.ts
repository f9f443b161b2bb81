// The rows of the campaign list: loaded at once, every 2 seconds and whenever a contact sync
// changed contacts, for as long as the list is mounted. Only answers newer than the rows shown are
// kept and none for an account scope that has since changed, so a slow poll never undoes a later
// one; a failure keeps the rows and sets the error until the next successful load.
import { useCallback, useEffect, useRef, useState } from 'react';
import type { CampaignSummary } from '@/lib/campaigns/records';
import { CONTACT_SYNC_APPLIED_EVENT } from '@/lib/window-events';
import { listCampaigns } from '../api/list-campaigns';

export const CAMPAIGN_POLL_MS = 2000;

export interface CampaignRows {
  /** Undefined until the first answer of the current scope. */
  rows: CampaignSummary[] | undefined;
  error: unknown;
  reload: () => void;
  /** Puts a summary answered by an action first, dropping any other row of that campaign. */
  putFirst: (summary: CampaignSummary) => void;
  remove: (campaignId: string) => void;
}

export function useCampaignRows(accountId: string | null): CampaignRows {
  const [rows, setRows] = useState<CampaignSummary[] | undefined>(undefined);
  const [error, setError] = useState<unknown>(null);
  const issued = useRef(0);
  const shown = useRef(0);
  const scope = useRef(accountId);
  scope.current = accountId;

  const reload = useCallback(() => {
    const request = ++issued.current;
    const asked = scope.current;
    listCampaigns(asked).then(
      (page) => {
        if (request <= shown.current || asked !== scope.current) return;
        shown.current = request;
        setRows(page.data);
        setError(null);
      },
      (failure: unknown) => {
        if (request <= shown.current || asked !== scope.current) return;
        shown.current = request;
        setError(failure);
      },
    );
  }, []);

  useEffect(() => {
    // A new scope starts afresh: answers still under way for the old one are dropped above.
    shown.current = issued.current;
    reload();
    const timer = window.setInterval(reload, CAMPAIGN_POLL_MS);
    window.addEventListener(CONTACT_SYNC_APPLIED_EVENT, reload);
    return () => {
      window.clearInterval(timer);
      window.removeEventListener(CONTACT_SYNC_APPLIED_EVENT, reload);
      // Nothing that arrives after the list is gone is applied.
      shown.current = Number.MAX_SAFE_INTEGER;
    };
  }, [accountId, reload]);

  const putFirst = useCallback((summary: CampaignSummary) => {
    setRows((current) => [summary, ...(current ?? []).filter((row) => row.id !== summary.id)]);
  }, []);
  const remove = useCallback((campaignId: string) => {
    setRows((current) => current?.filter((row) => row.id !== campaignId));
  }, []);

  return { rows, error, reload, putFirst, remove };
}
