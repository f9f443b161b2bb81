// The tags, templates and contacts the wizard offers, loaded once it leaves the guide. Tags and
// templates load together per account and are applied together; contacts follow the deferred
// search. An answer for an account or search that has since changed is dropped, and a failure
// keeps what the lists held.
import { useDeferredValue, useEffect, useState } from 'react';
import { listWizardContacts, listWizardTags, listWizardTemplates } from './api';
import type { WizardContact, WizardTag, WizardTemplate } from './types';

export interface WizardLibraries {
  tags: WizardTag[];
  templates: WizardTemplate[];
  templatesLoaded: boolean;
  contacts: WizardContact[];
}

export function useWizardLibraries(enabled: boolean, accountId: string, contactSearch: string, onError: (failure: unknown) => void) {
  const [libraries, setLibraries] = useState<WizardLibraries>({ tags: [], templates: [], templatesLoaded: false, contacts: [] });
  const search = useDeferredValue(contactSearch);

  useEffect(() => {
    if (!enabled) return;
    let current = true;
    Promise.all([listWizardTags(), listWizardTemplates(accountId)]).then(
      ([tags, templates]) => {
        if (current) setLibraries((l) => ({ ...l, tags: tags.data, templates: templates.data, templatesLoaded: true }));
      },
      (failure: unknown) => current && onError(failure),
    );
    return () => {
      current = false;
    };
    // The error callback is the caller's; a new one must not reload.
  }, [enabled, accountId]);

  useEffect(() => {
    if (!enabled) return;
    let current = true;
    listWizardContacts(search.trim()).then(
      (page) => current && setLibraries((l) => ({ ...l, contacts: page.data })),
      (failure: unknown) => current && onError(failure),
    );
    return () => {
      current = false;
    };
  }, [enabled, search]);

  return libraries;
}
