// The frame's state: app-lock status, start-up snapshot, fatal error and route, with the
// start, load, refresh and unlock steps that move between the loading, error, locked,
// starting and ready views. Mounted once for the life of the window.
import { createContext, useCallback, useContext, useEffect, useMemo, useRef, useState, type ReactNode } from 'react';
import { commandClient } from '@/lib/commands/client';
import { toAppClientError, type AppClientError } from '@/lib/commands/errors';
import type { BootstrapSnapshot, Preferences, SecurityStatus } from '@/lib/commands/types';
import type { RouteName } from './routes';
import { useSessionKeeping } from './useSessionKeeping';
import { useUpdateCheck } from './useUpdateCheck';

export type FrameView = 'error' | 'loading' | 'locked' | 'ready' | 'starting';

export interface AppContextValue {
  snapshot: BootstrapSnapshot;
  route: RouteName;
  setRoute: (route: RouteName) => void;
  savePreferences: (preferences: Preferences) => Promise<void>;
  saveAccountContext: (input: { activeAccountId: string | null; accountScope: string }) => Promise<void>;
  refresh: () => Promise<void>;
  lockApp: () => Promise<void>;
}

export interface FrameState {
  view: FrameView;
  status: SecurityStatus | null;
  fatalError: AppClientError | null;
  start: () => Promise<void>;
  unlock: (pin: string) => Promise<void>;
  app: AppContextValue | null;
}

const AppContext = createContext<AppContextValue | null>(null);

export function useFrameState(): FrameState {
  const [status, setStatus] = useState<SecurityStatus | null>(null);
  const [snapshot, setSnapshot] = useState<BootstrapSnapshot | null>(null);
  const [fatalError, setFatalError] = useState<AppClientError | null>(null);
  const [route, setRoute] = useState<RouteName>('dashboard');
  const loadInFlight = useRef(false);

  const fail = (error: unknown) => setFatalError(toAppClientError(error));

  const loadSnapshot = useCallback(async () => {
    if (loadInFlight.current) return;
    loadInFlight.current = true;
    try {
      setSnapshot(await commandClient.bootstrap());
    } catch (error) {
      fail(error);
    } finally {
      loadInFlight.current = false;
    }
  }, []);

  const start = useCallback(async () => {
    setFatalError(null);
    try {
      const next = await commandClient.getSecurityStatus();
      setStatus(next);
      if (next.isLocked) {
        setSnapshot(null);
        return;
      }
      await loadSnapshot();
    } catch (error) {
      fail(error);
    }
  }, [loadSnapshot]);

  const refresh = useCallback(async () => {
    setFatalError(null);
    try {
      const next = await commandClient.getSecurityStatus();
      setStatus(next);
      if (next.isLocked) setSnapshot(null);
      else setSnapshot(await commandClient.bootstrap());
    } catch (error) {
      fail(error);
    }
  }, []);

  // A refused PIN is thrown back to the lock screen; a failed load becomes the fatal error.
  const unlock = useCallback(
    async (pin: string) => {
      setStatus(await commandClient.unlockApp(pin));
      await loadSnapshot();
    },
    [loadSnapshot],
  );

  const onStatus = useCallback((next: SecurityStatus) => {
    setStatus(next);
    if (next.isLocked) setSnapshot(null);
  }, []);

  const lockApp = useCallback(async () => onStatus(await commandClient.lockApp()), [onStatus]);

  const savePreferences = useCallback(async (preferences: Preferences) => {
    const saved = await commandClient.savePreferences(preferences);
    setSnapshot((current) => (current ? { ...current, preferences: saved } : current));
  }, []);

  const saveAccountContext = useCallback(async (input: { activeAccountId: string | null; accountScope: string }) => {
    await commandClient.saveAccountContext(input);
    setSnapshot(await commandClient.bootstrap());
  }, []);

  const keeping = status !== null && status.appLockEnabled && !status.isLocked && snapshot !== null;
  useSessionKeeping(keeping ? snapshot : null, onStatus, refresh);
  useUpdateCheck(snapshot);

  const app = useMemo<AppContextValue | null>(
    () => (snapshot ? { snapshot, route, setRoute, savePreferences, saveAccountContext, refresh, lockApp } : null),
    [snapshot, route, savePreferences, saveAccountContext, refresh, lockApp],
  );

  const view: FrameView = fatalError
    ? 'error'
    : status === null
      ? 'loading'
      : status.isLocked
        ? 'locked'
        : snapshot
          ? 'ready'
          : 'starting';

  return { view, status, fatalError, start, unlock, app };
}

export function AppContextProvider({ value, children }: { value: AppContextValue; children: ReactNode }) {
  return <AppContext.Provider value={value}>{children}</AppContext.Provider>;
}

export function useApp(): AppContextValue {
  const value = useContext(AppContext);
  if (!value) throw new Error('useApp must be used inside AppProvider');
  return value;
}

/** Runs the start sequence once, when the window loads. */
export function useStartOnMount(start: () => Promise<void>) {
  useEffect(() => {
    void start();
  }, [start]);
}
