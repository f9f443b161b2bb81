// The frame: decides from the lock status and the snapshot what the window shows.
import { createTheme, darken, MantineProvider, type CSSVariablesResolver } from '@mantine/core';
import { Notifications } from '@mantine/notifications';
import { useEffect } from 'react';
import { I18nProvider } from '@/i18n/I18nProvider';
import { QueryProvider } from '@/lib/query-client';
import { AppContextProvider } from '@/lib/app-context';
import type { SecurityStatus } from '@/lib/commands/types';
import { useFrameState, useStartOnMount } from './AppProvider';
import { watchModalDialogs } from './modalFocus';
import { LockScreen } from './screens/LockScreen';
import { ErrorScreen, LoadingScreen, StartingScreen } from './screens/StatusScreens';
import { AppShellLayout } from './shell/AppShellLayout';
import { LeaveDialog } from './shell/LeaveDialog';
import { useEffectiveTheme } from './theme';

// Animations stop for people who ask their system for less motion. White on the default blue.6
// reads 3.5:1; blue.8 keeps filled buttons and the current navigation item above 4.5:1.
const mantineTheme = createTheme({ respectReducedMotion: true, primaryShade: { light: 8, dark: 8 } });

// Mantine's dimmed grey reads below 4.5:1 on the body in both schemes (3.3:1 light, 4.0:1 dark);
// secondary text takes a grey one step stronger. In the light scheme coloured text (pills, the
// current navigation item under the pointer, green and red lines) reads as low as 2.5:1 on its
// tint; its darkest shade, darkened by 30 %, keeps every colour above 4.5:1 on shades 0 to 2.
const cssVariablesResolver: CSSVariablesResolver = (theme) => {
  const strongText: Record<string, string> = {};
  for (const [name, shades] of Object.entries(theme.colors)) {
    if (name === 'dark') continue;
    strongText[`--mantine-color-${name}-light-color`] = darken(shades[9], 0.3);
    strongText[`--mantine-color-${name}-text`] = darken(shades[9], 0.3);
  }
  return {
    variables: {},
    light: { '--mantine-color-dimmed': theme.colors.gray[7], ...strongText },
    dark: { '--mantine-color-dimmed': theme.colors.dark[1] },
  };
};

// Under the unit tests Mantine's test environment turns transitions off: on a busy machine a
// menu's opening transition, still waiting on its timers, otherwise leaves the menu hidden.
const MANTINE_ENV = import.meta.env.MODE === 'test' ? 'test' : 'default';

export interface AppProps {
  /** The lock status, when it was asked for before the first render (main.tsx). */
  firstStatus?: Promise<SecurityStatus>;
}

export function App({ firstStatus }: AppProps = {}) {
  const frame = useFrameState(firstStatus);
  useStartOnMount(frame.start);
  useEffect(() => watchModalDialogs(), []);
  const preferences = frame.app?.snapshot.preferences;
  const locale = preferences?.locale ?? frame.status?.locale ?? 'en';
  const theme = useEffectiveTheme(preferences?.theme ?? 'system');

  let body;
  if (frame.view === 'error') body = <ErrorScreen error={frame.fatalError} onRetry={() => void frame.start()} />;
  else if (frame.view === 'loading' || !frame.status) body = <LoadingScreen />;
  else if (frame.view === 'locked') body = <LockScreen status={frame.status} onUnlock={frame.unlock} />;
  else if (frame.view === 'ready' && frame.app)
    body = (
      // The cache lives as long as the unlocked frame: locking drops every page's data with it.
      <AppContextProvider value={frame.app}>
        <QueryProvider>
          <AppShellLayout theme={theme} />
          <LeaveDialog leave={frame.leave} />
        </QueryProvider>
      </AppContextProvider>
    );
  else body = <StartingScreen />;

  return (
    <I18nProvider locale={locale} dateFormat={preferences?.dateFormat ?? 'system'}>
      <MantineProvider theme={mantineTheme} cssVariablesResolver={cssVariablesResolver} forceColorScheme={theme} env={MANTINE_ENV}>
        <Notifications />
        {body}
      </MantineProvider>
    </I18nProvider>
  );
}
