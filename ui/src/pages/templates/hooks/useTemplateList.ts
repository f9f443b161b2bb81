// The template list of the page: reloads when the query changes and on request; reloads are not
// serialised, and the answer that arrives last is shown.
import { useCallback, useEffect, useRef, useState } from 'react';
import { listReplyTemplates } from '../api/list-reply-templates';
import type { ReplyTemplatePage, ReplyTemplateQuery } from '../types/template';

export function useTemplateList(query: ReplyTemplateQuery, onError: (error: unknown) => void, onLoaded: () => void) {
  const [result, setResult] = useState<ReplyTemplatePage | undefined>(undefined);
  const mounted = useRef(true);
  const key = JSON.stringify(query);
  const handlers = useRef({ onError, onLoaded });
  handlers.current = { onError, onLoaded };

  const reload = useCallback(async () => {
    try {
      const page = await listReplyTemplates(JSON.parse(key) as ReplyTemplateQuery);
      if (!mounted.current) return;
      setResult(page);
      handlers.current.onLoaded();
    } catch (error) {
      if (mounted.current) handlers.current.onError(error);
    }
  }, [key]);

  useEffect(() => {
    mounted.current = true;
    void reload();
  }, [reload]);
  useEffect(
    () => () => {
      mounted.current = false;
    },
    [],
  );
  return { result, reload };
}
