// Renders one page inside the providers the frame gives it, with a chosen start-up snapshot, and
// re-renders it with another (a change of the current account).
import { MantineProvider } from '@mantine/core';
import { render } from '@testing-library/react';
import type { ComponentType } from 'react';
import type { RouteName } from '@/config/route-names';
import { I18nProvider } from '@/i18n/I18nProvider';
import { AppContextProvider, type AppContextValue } from '@/lib/app-context';
import type { BootstrapSnapshot } from '@/lib/commands/types';
import { QueryProvider } from '@/lib/query-client';
import { snapshot as baseSnapshot } from './fixtures';

export function renderPage(Page: ComponentType, route: RouteName, snapshot: Partial<BootstrapSnapshot> = {}) {
  const tree = (over: Partial<BootstrapSnapshot>) => {
    const app: AppContextValue = {
      snapshot: baseSnapshot(over),
      route,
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
              <Page />
            </QueryProvider>
          </AppContextProvider>
        </MantineProvider>
      </I18nProvider>
    );
  };
  const view = render(tree(snapshot));
  return { ...view, rerenderWith: (over: Partial<BootstrapSnapshot>) => view.rerender(tree(over)) };
}

/** The snapshot member of a current account with this id. */
export const currentAccount = (id: string | null): Partial<BootstrapSnapshot> => ({
  account: { id, displayName: 'Kedai Aisyah', identityDisplay: null, connectionState: 'connected', transportType: 'meta_cloud', supportsText: true },
});
