// Renders a page, or any element, inside the providers the frame gives it, with a chosen start-up
// snapshot, and re-renders it with another (a change of the current account).
import { MantineProvider } from '@mantine/core';
import { render } from '@testing-library/react';
import type { ComponentType, ReactElement } from 'react';
import type { RouteName } from '@/config/route-names';
import { I18nProvider } from '@/i18n/I18nProvider';
import { AppContextProvider, type AppContextValue } from '@/lib/app-context';
import type { BootstrapSnapshot } from '@/lib/commands/types';
import { QueryProvider } from '@/lib/query-client';
import { snapshot as baseSnapshot } from './fixtures';

export interface FrameOptions {
  /** The route the frame reports as current. */
  route: RouteName;
  /** What differs from the base start-up snapshot; nothing by default. */
  snapshot?: Partial<BootstrapSnapshot>;
  /** The catalogue's locale; "en" by default. */
  locale?: string;
  /** Called where the element asks the frame for another route; does nothing by default. */
  setRoute?: (route: RouteName) => void;
}

function inFrame(ui: ReactElement, { route, snapshot = {}, locale = 'en', setRoute = () => {} }: FrameOptions) {
  const app: AppContextValue = {
    snapshot: baseSnapshot(snapshot),
    route,
    setRoute,
    setLeaveWarning: () => {},
    savePreferences: async () => {},
    saveAccountContext: async () => {},
    refresh: async () => {},
    lockApp: async () => {},
  };
  return (
    <I18nProvider locale={locale}>
      <MantineProvider env="test">
        <AppContextProvider value={app}>
          <QueryProvider>{ui}</QueryProvider>
        </AppContextProvider>
      </MantineProvider>
    </I18nProvider>
  );
}

/** `ui` rendered in the frame's providers, and a way to render it again with another snapshot. */
export function renderInFrame(ui: ReactElement, options: FrameOptions) {
  const view = render(inFrame(ui, options));
  return {
    ...view,
    rerenderWith: (snapshot: Partial<BootstrapSnapshot>) => view.rerender(inFrame(ui, { ...options, snapshot })),
  };
}

export function renderPage(Page: ComponentType, route: RouteName, snapshot: Partial<BootstrapSnapshot> = {}) {
  return renderInFrame(<Page />, { route, snapshot });
}

/** The snapshot member of a current account with this id. */
export const currentAccount = (id: string | null): Partial<BootstrapSnapshot> => ({
  account: { id, displayName: 'Kedai Aisyah', identityDisplay: null, connectionState: 'connected', transportType: 'meta_cloud', supportsText: true },
});
