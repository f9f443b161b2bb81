// The frame: decides from the lock status and the snapshot what the window shows.
import { createTheme, MantineProvider, type CSSVariablesResolver } from '@mantine/core';
import { Notifications } from '@mantine/notifications';
import { useEffect } from 'react';
import { I18nProvider } from '@/i18n/I18nProvider';
import { QueryProvider } from '@/lib/query-client';
import { AppContextProvider } from '@/lib/app-context';
import { useFrameState, useStartOnMount } from './AppProvider';
import { watchModalDialogs } from './modalFocus';
import { LockScreen } from './screens/LockScreen';
import { ErrorScreen, LoadingScreen, StartingScreen } from './screens/StatusScreens';
import { AppShellLayout } from './shell/AppShellLayout';
import { LeaveDialog } from './shell/LeaveDialog';
import { useEffectiveTheme } from './theme';

// Animations stop for people who ask their system for less motion.
const mantineTheme = createTheme({ respectReducedMotion: true });

// Mantine's dimmed grey reads below 4.5:1 on the body in both schemes (3.3:1 light, 4.0:1 dark);
// secondary text takes a grey one step stronger so that it stays legible.
const cssVariablesResolver: CSSVariablesResolver = (theme) => ({
  variables: {},
  light: { '--mantine-color-dimmed': theme.colors.gray[7] },
  dark: { '--mantine-color-dimmed': theme.colors.dark[1] },
});

export function App() {
  const frame = useFrameState();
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
      <MantineProvider theme={mantineTheme} cssVariablesResolver={cssVariablesResolver} forceColorScheme={theme}>
        <Notifications />
        {body}
      </MantineProvider>
    </I18nProvider>
  );
}
