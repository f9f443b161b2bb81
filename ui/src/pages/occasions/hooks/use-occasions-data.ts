// The page's seven lists, loaded together whenever the query changes and on request. Only the
// newest load lands, none after the page is gone; a list that fails keeps what it showed and
// its error is reported, a load where every list answered clears the error.
import { useCallback, useEffect, useRef, useState } from 'react';
import { listContactCustomFields } from '../api/list-contact-custom-fields';
import { listContacts } from '../api/list-contacts';
import { listOccasionRuns } from '../api/list-occasion-runs';
import { listOccasions } from '../api/list-occasions';
import { listReplyTemplates } from '../api/list-reply-templates';
import { listTags } from '../api/list-tags';
import { listUpcomingOccasions } from '../api/list-upcoming-occasions';
import { usableTemplates } from '../components/editor-model';
import type {
  DateFieldDefinition,
  OccasionContact,
  OccasionRulePage,
  OccasionRun,
  OccasionTag,
  OccasionTemplate,
  UpcomingOccasion,
} from '../types/occasion';

export interface OccasionsQuery {
  accountId: string | null;
  search: string;
  status: string;
  occasionType: string;
  range: number;
}

export interface OccasionsData {
  rules?: OccasionRulePage;
  upcoming?: UpcomingOccasion[];
  runs?: OccasionRun[];
  tags?: OccasionTag[];
  templates?: OccasionTemplate[];
  contacts?: OccasionContact[];
  dateFields?: DateFieldDefinition[];
}

/**
 * Runs the seven lists at once. Each list that answered is kept, so one failing list (a command
 * not built yet, say) leaves the others usable; the first failure is reported.
 */
async function loadAll(query: OccasionsQuery): Promise<{ next: OccasionsData; failure: unknown }> {
  const account = query.accountId ?? undefined;
  const settled = await Promise.allSettled([
    listOccasions({
      ...(account ? { accountId: account } : {}),
      ...(query.search ? { search: query.search } : {}),
      status: query.status,
      occasionType: query.occasionType,
      includeArchived: false,
      page: 1,
      pageSize: 50,
    }).then((rules): OccasionsData => ({ rules })),
    listUpcomingOccasions(query.range, query.accountId).then((page): OccasionsData => ({ upcoming: page.data })),
    listOccasionRuns(query.accountId).then((page): OccasionsData => ({ runs: page.data })),
    listTags().then((page): OccasionsData => ({ tags: page.data })),
    listReplyTemplates().then((page): OccasionsData => ({ templates: usableTemplates(page.data) })),
    listContacts().then((page): OccasionsData => ({ contacts: page.data })),
    listContactCustomFields().then((dateFields): OccasionsData => ({ dateFields })),
  ]);
  const next: OccasionsData = {};
  let failure: unknown = null;
  for (const outcome of settled) {
    if (outcome.status === 'fulfilled') Object.assign(next, outcome.value);
    else failure ??= outcome.reason;
  }
  return { next, failure };
}

export function useOccasionsData(query: OccasionsQuery) {
  const [data, setData] = useState<OccasionsData>({});
  const [error, setError] = useState<unknown>(null);
  const [loading, setLoading] = useState(true);
  const latest = useRef(0);
  const live = useRef(true);
  const key = JSON.stringify(query);

  useEffect(() => {
    live.current = true;
    return () => {
      live.current = false;
    };
  }, []);

  /** Loads everything; resolves when the load is done, whatever its outcome. */
  const reload = useCallback(async () => {
    const ticket = ++latest.current;
    const current = () => live.current && ticket === latest.current;
    setLoading(true);
    try {
      const { next, failure } = await loadAll(JSON.parse(key) as OccasionsQuery);
      if (!current()) return;
      setData((shown) => ({ ...shown, ...next }));
      setError(failure);
    } catch (failure) {
      if (current()) setError(failure);
    } finally {
      if (current()) setLoading(false);
    }
  }, [key]);

  useEffect(() => {
    void reload();
  }, [reload]);

  return { data, error, loading, reload };
}
