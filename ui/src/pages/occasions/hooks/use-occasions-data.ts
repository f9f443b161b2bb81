// The page's seven lists, loaded together whenever the query changes and on request. Only the
// newest load lands, none after the page is gone; a failed load keeps what was shown and
// reports the error, a successful one clears it.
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

async function loadAll(query: OccasionsQuery): Promise<Required<OccasionsData>> {
  const account = query.accountId ?? undefined;
  const [rules, upcoming, runs, tags, templates, contacts, fields] = await Promise.all([
    listOccasions({
      ...(account ? { accountId: account } : {}),
      ...(query.search ? { search: query.search } : {}),
      status: query.status,
      occasionType: query.occasionType,
      includeArchived: false,
      page: 1,
      pageSize: 50,
    }),
    listUpcomingOccasions(query.range, query.accountId),
    listOccasionRuns(query.accountId),
    listTags(),
    listReplyTemplates(),
    listContacts(),
    listContactCustomFields(),
  ]);
  return {
    rules,
    upcoming: upcoming.data,
    runs: runs.data,
    tags: tags.data,
    templates: usableTemplates(templates.data),
    contacts: contacts.data,
    dateFields: fields,
  };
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
      const next = await loadAll(JSON.parse(key) as OccasionsQuery);
      if (!current()) return;
      setData(next);
      setError(null);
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
