// The tags, templates and contacts the wizard offers, loaded once it leaves the guide. Tags and
// templates load together per account and are applied together; contacts follow the deferred
// search. An answer for an account or search that has since changed is dropped, and a failure
// keeps what the lists held; `retry` asks again for whatever failed.
import { useCallback, useDeferredValue, useEffect, useState } from 'react';
import { listWizardContacts, listWizardTags, listWizardTemplates } from './api';
import type { WizardContact, WizardTag, WizardTemplate } from './types';

export interface WizardLibraries {
  tags: WizardTag[];
  templates: WizardTemplate[];
  templatesLoaded: boolean;
  contacts: WizardContact[];
  loadingTemplates: boolean;
  loadingContacts: boolean;
}

const EMPTY: WizardLibraries = { tags: [], templates: [], templatesLoaded: false, contacts: [], loadingTemplates: false, loadingContacts: false };

export function useWizardLibraries(enabled: boolean, accountId: string, contactSearch: string, onError: (failure: unknown, retry: () => void) => void) {
  const [libraries, setLibraries] = useState<WizardLibraries>(EMPTY);
  const [attempt, setAttempt] = useState(0);
  const search = useDeferredValue(contactSearch);
  const retry = useCallback(() => setAttempt((n) => n + 1), []);

  useEffect(() => {
    if (!enabled) return;
    let current = true;
    setLibraries((l) => ({ ...l, loadingTemplates: true }));
    Promise.all([listWizardTags(), listWizardTemplates(accountId)]).then(
      ([tags, templates]) => {
        if (current) setLibraries((l) => ({ ...l, tags: tags.data, templates: templates.data, templatesLoaded: true, loadingTemplates: false }));
      },
      (failure: unknown) => {
        if (!current) return;
        setLibraries((l) => ({ ...l, loadingTemplates: false }));
        onError(failure, retry);
      },
    );
    return () => {
      current = false;
    };
    // The error callback is the caller's; a new one must not reload.
  }, [enabled, accountId, attempt]);

  useEffect(() => {
    if (!enabled) return;
    let current = true;
    setLibraries((l) => ({ ...l, loadingContacts: true }));
    listWizardContacts(search.trim()).then(
      (page) => current && setLibraries((l) => ({ ...l, contacts: page.data, loadingContacts: false })),
      (failure: unknown) => {
        if (!current) return;
        setLibraries((l) => ({ ...l, loadingContacts: false }));
        onError(failure, retry);
      },
    );
    return () => {
      current = false;
    };
  }, [enabled, search, attempt]);

  return libraries;
}
