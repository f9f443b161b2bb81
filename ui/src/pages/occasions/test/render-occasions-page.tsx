// Renders the occasions page inside the providers the frame gives it.
import { MantineProvider } from '@mantine/core';
import { render } from '@testing-library/react';
import type { RouteName } from '@/config/route-names';
import { I18nProvider } from '@/i18n/I18nProvider';
import { AppContextProvider, type AppContextValue } from '@/lib/app-context';
import type { BootstrapSnapshot } from '@/lib/commands/types';
import { QueryProvider } from '@/lib/query-client';
import { snapshot } from '@/test/fixtures';
import { OccasionsPage } from '../OccasionsPage';

export const twoAccounts = (): Partial<BootstrapSnapshot> => ({
  accountContext: { activeAccountId: 'acc-a', accountScope: 'active' },
  accounts: [
    { id: 'acc-a', displayName: 'Kedai A', connectionState: 'connected' },
    { id: 'acc-b', displayName: 'Kedai B', connectionState: 'connected' },
  ],
});

export function renderOccasionsPage(over: Partial<BootstrapSnapshot> = twoAccounts(), onRoute: (route: RouteName) => void = () => {}) {
  const app: AppContextValue = {
    snapshot: snapshot(over),
    route: 'occasions',
    setRoute: onRoute,
    setLeaveWarning: () => {},
    savePreferences: async () => {},
    saveAccountContext: async () => {},
    refresh: async () => {},
    lockApp: async () => {},
  };
  return render(
    <I18nProvider locale="en">
      <MantineProvider env="test">
        <AppContextProvider value={app}>
          <QueryProvider>
            <OccasionsPage />
          </QueryProvider>
        </AppContextProvider>
      </MantineProvider>
    </I18nProvider>,
  );
}
