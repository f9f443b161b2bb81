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

  // Marks `flag` busy and loads; the answer goes through `apply` unless the effect was cleaned up
  // first, and a failure clears `flag` and goes to the caller with `retry`.
  const loadInto = <T,>(flag: 'loadingTemplates' | 'loadingContacts', load: Promise<T>, apply: (value: T) => void) => {
    let current = true;
    setLibraries((l) => ({ ...l, [flag]: true }));
    load.then(
      (value) => {
        if (current) apply(value);
      },
      (failure: unknown) => {
        if (!current) return;
        setLibraries((l) => ({ ...l, [flag]: false }));
        onError(failure, retry);
      },
    );
    return () => {
      current = false;
    };
  };

  useEffect(() => {
    if (!enabled) return;
    return loadInto('loadingTemplates', Promise.all([listWizardTags(), listWizardTemplates(accountId)]), ([tags, templates]) =>
      setLibraries((l) => ({ ...l, tags: tags.data, templates: templates.data, templatesLoaded: true, loadingTemplates: false })),
    );
    // The error callback is the caller's; a new one must not reload.
  }, [enabled, accountId, attempt]);

  useEffect(() => {
    if (!enabled) return;
    return loadInto('loadingContacts', listWizardContacts(search.trim()), (page) =>
      setLibraries((l) => ({ ...l, contacts: page.data, loadingContacts: false })),
    );
  }, [enabled, search, attempt]);

  return libraries;
}
