// Renders the contacts page inside the providers the frame gives it.
import { MantineProvider } from '@mantine/core';
import { render } from '@testing-library/react';
import { AppContextProvider, type AppContextValue } from '@/lib/app-context';
import { QueryProvider } from '@/lib/query-client';
import { I18nProvider } from '@/i18n/I18nProvider';
import { snapshot } from '@/test/fixtures';
import { ContactsPage } from '../ContactsPage';

export function renderContactsPage(locale = 'en') {
  const app: AppContextValue = {
    snapshot: snapshot(),
    route: 'contacts',
    setRoute: () => {},
    setLeaveWarning: () => {},
    savePreferences: async () => {},
    saveAccountContext: async () => {},
    refresh: async () => {},
    lockApp: async () => {},
  };
  return render(
    <I18nProvider locale={locale}>
      <MantineProvider env="test">
        <AppContextProvider value={app}>
          <QueryProvider>
            <ContactsPage />
          </QueryProvider>
        </AppContextProvider>
      </MantineProvider>
    </I18nProvider>,
  );
}
