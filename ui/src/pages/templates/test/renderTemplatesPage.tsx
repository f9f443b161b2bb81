// Renders the templates page inside the providers the frame gives it, with a given active account.
import { MantineProvider } from '@mantine/core';
import { render } from '@testing-library/react';
import { AppContextProvider, type AppContextValue } from '@/lib/app-context';
import { QueryProvider } from '@/lib/query-client';
import { I18nProvider } from '@/i18n/I18nProvider';
import { snapshot } from '@/test/fixtures';
import { TemplatesPage } from '../TemplatesPage';

function tree(activeAccountId: string | null) {
  const app: AppContextValue = {
    snapshot: snapshot({ accountContext: { activeAccountId, accountScope: 'active' } }),
    route: 'templates',
    setRoute: () => {},
    setLeaveWarning: () => {},
    savePreferences: async () => {},
    saveAccountContext: async () => {},
    refresh: async () => {},
    lockApp: async () => {},
  };
  return (
    <I18nProvider locale="en">
      <MantineProvider env="test">
        <AppContextProvider value={app}>
          <QueryProvider>
            <TemplatesPage />
          </QueryProvider>
        </AppContextProvider>
      </MantineProvider>
    </I18nProvider>
  );
}

/** The page and a way to re-render it with another active account. */
export function renderTemplatesPage(activeAccountId: string | null = 'acc-a') {
  const view = render(tree(activeAccountId));
  return { ...view, switchAccount: (id: string | null) => view.rerender(tree(id)) };
}
