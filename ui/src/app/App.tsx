// The frame: decides from the lock status and the snapshot what the window shows.
import { createTheme, darken, MantineProvider, type CSSVariablesResolver } from '@mantine/core';
import { lazy, Suspense, useCallback, useEffect, useLayoutEffect, useRef, useState } from 'react';
import { isCatalogueLoaded, loadCatalogue } from '@/i18n/catalogue-store';
import { I18nProvider } from '@/i18n/I18nProvider';
import { QueryProvider } from '@/lib/query-client';
import { AppContextProvider } from '@/lib/app-context';
import type { BootstrapSnapshot, SecurityStatus } from '@/lib/commands/types';
import { useFrameState, useStartOnMount } from './AppProvider';
import { watchModalDialogs } from './modalFocus';
import { ErrorScreen, LoadingScreen, StartingScreen } from './screens/StatusScreens';
import { AppShellLayout } from './shell/AppShellLayout';
import { LeaveDialog } from './shell/LeaveDialog';
import { useEffectiveTheme, type EffectiveTheme } from './theme';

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

// Neither the lock screen nor the notifications' container is part of an unlocked start's first
// screen: their code (the PIN field, the toasts' transitions) loads when they first render.
const LockScreen = lazy(() => import('./screens/LockScreen').then((m) => ({ default: m.LockScreen })));
const Notifications = lazy(() => import('@mantine/notifications').then((m) => ({ default: m.Notifications })));

// Under the unit tests Mantine's test environment turns transitions off: on a busy machine a
// menu's opening transition, still waiting on its timers, otherwise leaves the menu hidden.
const MANTINE_ENV = import.meta.env.MODE === 'test' ? 'test' : 'default';

export interface AppProps {
  /** The lock status, when it was asked for before the first render (main.tsx). */
  firstStatus?: Promise<SecurityStatus>;
  /** The start-up snapshot asked for with it (null when that status is locked). */
  firstSnapshot?: Promise<BootstrapSnapshot | null>;
}

/** What the providers above the frame take from its state: language, date format and theme. */
interface FrameLook {
  locale: string;
  dateFormat: string;
  theme: string;
}

const sameLook = (a: FrameLook, b: FrameLook) => a.locale === b.locale && a.dateFormat === b.dateFormat && a.theme === b.theme;

// The providers render again only when the look changes. Mantine hands its components a new
// context on each render of its provider, so a provider that followed every change of the
// frame's state (a route, a lock status, a snapshot) would render every Mantine component in the
// window each time, memoised parts such as the contact table included, and rebuild its CSS
// variables.
export function App({ firstStatus, firstSnapshot }: AppProps = {}) {
  const [look, setLook] = useState<FrameLook>({ locale: 'en', dateFormat: 'system', theme: 'system' });
  // A language whose catalogue is still loading keeps the window in the one it shows until the
  // texts are there; the newest choice wins when loads finish out of order.
  const wanted = useRef<FrameLook | null>(null);
  const showLook = useCallback((next: FrameLook) => {
    wanted.current = next;
    const apply = () => {
      if (wanted.current === next) setLook((current) => (sameLook(current, next) ? current : next));
    };
    if (isCatalogueLoaded(next.locale)) apply();
    else void loadCatalogue(next.locale).finally(apply).catch(() => undefined);
  }, []);
  useEffect(() => watchModalDialogs(), []);
  const theme = useEffectiveTheme(look.theme);

  return (
    <I18nProvider locale={look.locale} dateFormat={look.dateFormat}>
      <MantineProvider theme={mantineTheme} cssVariablesResolver={cssVariablesResolver} forceColorScheme={theme} env={MANTINE_ENV}>
        <Suspense fallback={null}>
          <Notifications />
        </Suspense>
        <Frame firstStatus={firstStatus} firstSnapshot={firstSnapshot} theme={theme} onLook={showLook} />
      </MantineProvider>
    </I18nProvider>
  );
}

function Frame({
  firstStatus,
  firstSnapshot,
  theme,
  onLook,
}: AppProps & { theme: EffectiveTheme; onLook: (look: FrameLook) => void }) {
  const frame = useFrameState(firstStatus, firstSnapshot);
  useStartOnMount(frame.start);
  const preferences = frame.app?.snapshot.preferences;
  const locale = preferences?.locale ?? frame.status?.locale ?? 'en';
  const dateFormat = preferences?.dateFormat ?? 'system';
  const themePreference = preferences?.theme ?? 'system';
  // Before the paint: a screen never shows in the previous language or theme.
  useLayoutEffect(() => onLook({ locale, dateFormat, theme: themePreference }), [onLook, locale, dateFormat, themePreference]);

  if (frame.view === 'error') return <ErrorScreen error={frame.fatalError} onRetry={() => void frame.start()} />;
  if (frame.view === 'loading' || !frame.status) return <LoadingScreen />;
  if (frame.view === 'locked')
    return (
      <Suspense fallback={<LoadingScreen />}>
        <LockScreen status={frame.status} onUnlock={frame.unlock} />
      </Suspense>
    );
  if (frame.view === 'ready' && frame.app)
    return (
      // The cache lives as long as the unlocked frame: locking drops every page's data with it.
      <AppContextProvider value={frame.app}>
        <QueryProvider>
          <AppShellLayout theme={theme} />
          <LeaveDialog leave={frame.leave} />
        </QueryProvider>
      </AppContextProvider>
    );
  return <StartingScreen />;
}
