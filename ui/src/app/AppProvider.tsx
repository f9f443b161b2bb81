// The frame's state: app-lock status, start-up snapshot, fatal error and route, with the
// start, load, refresh and unlock steps that move between the loading, error, locked,
// starting and ready views. Mounted once for the life of the window.
import { useCallback, useEffect, useMemo, useRef, useState } from 'react';
import type { RouteName } from '@/config/route-names';
import type { AppContextValue } from '@/lib/app-context';
import { toAppClientError, type AppClientError } from '@/lib/commands/errors';
import type { BootstrapSnapshot, Preferences, SecurityStatus } from '@/lib/commands/types';
import { useUpdateCheck } from '@/pages/settings/hooks/use-update-check';
import { bootstrapApp } from './api/bootstrap-app';
import { getSecurityStatus } from './api/get-security-status';
import { lockApp as requestLock } from './api/lock-app';
import { saveAccountContext as storeAccountContext } from './api/save-account-context';
import { savePreferences as storePreferences } from './api/save-preferences';
import { unlockApp } from './api/unlock-app';
import { useSessionKeeping } from './useSessionKeeping';

export type FrameView = 'error' | 'loading' | 'locked' | 'ready' | 'starting';

export interface FrameState {
  view: FrameView;
  status: SecurityStatus | null;
  fatalError: AppClientError | null;
  start: () => Promise<void>;
  unlock: (pin: string) => Promise<void>;
  app: AppContextValue | null;
  /** The question asked before leaving a page with unsaved work, while it waits for an answer. */
  leave: { text: string; answer: (leave: boolean) => void } | null;
}

/**
 * `firstStatus`, when given, is the lock status already asked for before the frame first
 * rendered; the first start waits for it instead of asking again. `firstSnapshot`, asked for
 * along with it, stands in the same way for the first start's snapshot when that start finds
 * the app unlocked; a later start (Retry) asks for both afresh.
 */
export function useFrameState(
  firstStatus?: Promise<SecurityStatus>,
  firstSnapshot?: Promise<BootstrapSnapshot | null>,
): FrameState {
  const [status, setStatus] = useState<SecurityStatus | null>(null);
  const [snapshot, setSnapshot] = useState<BootstrapSnapshot | null>(null);
  const [fatalError, setFatalError] = useState<AppClientError | null>(null);
  const [route, showRoute] = useState<RouteName>('dashboard');
  const routeNow = useRef<RouteName>('dashboard');
  const leaveWarning = useRef<string | null>(null);
  const [pendingLeave, setPendingLeave] = useState<{ text: string; route: RouteName } | null>(null);
  const loadInFlight = useRef(false);
  const earlyStatus = useRef(firstStatus);
  const earlySnapshot = useRef(firstSnapshot);

  const fail = (error: unknown) => setFatalError(toAppClientError(error));

  const loadSnapshot = useCallback(async (asked?: Promise<BootstrapSnapshot | null>) => {
    if (loadInFlight.current) return;
    loadInFlight.current = true;
    try {
      setSnapshot((await asked) ?? (await bootstrapApp()));
    } catch (error) {
      fail(error);
    } finally {
      loadInFlight.current = false;
    }
  }, []);

  const start = useCallback(async () => {
    setFatalError(null);
    try {
      const asked = earlyStatus.current ?? getSecurityStatus();
      const askedSnapshot = earlyStatus.current ? earlySnapshot.current : undefined;
      earlyStatus.current = undefined;
      earlySnapshot.current = undefined;
      const next = await asked;
      setStatus(next);
      if (next.isLocked) {
        setSnapshot(null);
        return;
      }
      await loadSnapshot(askedSnapshot);
    } catch (error) {
      fail(error);
    }
  }, [loadSnapshot]);

  const refresh = useCallback(async () => {
    setFatalError(null);
    try {
      const next = await getSecurityStatus();
      setStatus(next);
      if (next.isLocked) setSnapshot(null);
      else setSnapshot(await bootstrapApp());
    } catch (error) {
      fail(error);
    }
  }, []);

  // A refused PIN is thrown back to the lock screen; a failed load becomes the fatal error.
  const unlock = useCallback(
    async (pin: string) => {
      setStatus(await unlockApp(pin));
      await loadSnapshot();
    },
    [loadSnapshot],
  );

  const onStatus = useCallback((next: SecurityStatus) => {
    setStatus(next);
    if (next.isLocked) setSnapshot(null);
  }, []);

  const lockApp = useCallback(async () => onStatus(await requestLock()), [onStatus]);

  const savePreferences = useCallback(async (preferences: Preferences) => {
    const saved = await storePreferences(preferences);
    setSnapshot((current) => (current ? { ...current, preferences: saved } : current));
  }, []);

  const saveAccountContext = useCallback(async (input: { activeAccountId: string | null; accountScope: string }) => {
    await storeAccountContext(input);
    setSnapshot(await bootstrapApp());
  }, []);

  const setRoute = useCallback((next: RouteName) => {
    if (next === routeNow.current) return;
    if (leaveWarning.current) {
      setPendingLeave({ text: leaveWarning.current, route: next });
      return;
    }
    routeNow.current = next;
    showRoute(next);
  }, []);

  const setLeaveWarning = useCallback((text: string | null) => {
    leaveWarning.current = text;
  }, []);

  const answerLeave = useCallback(
    (leave: boolean) => {
      if (leave && pendingLeave) {
        // The page that set the warning unmounts with its edits; it no longer stands in the way.
        leaveWarning.current = null;
        routeNow.current = pendingLeave.route;
        showRoute(pendingLeave.route);
      }
      setPendingLeave(null);
    },
    [pendingLeave],
  );

  const keeping = status !== null && status.appLockEnabled && !status.isLocked && snapshot !== null;
  useSessionKeeping(keeping ? snapshot : null, onStatus, refresh);
  useUpdateCheck(snapshot);

  const app = useMemo<AppContextValue | null>(
    () =>
      snapshot
        ? { snapshot, route, setRoute, setLeaveWarning, savePreferences, saveAccountContext, refresh, lockApp }
        : null,
    [snapshot, route, setRoute, setLeaveWarning, savePreferences, saveAccountContext, refresh, lockApp],
  );
  const leave = useMemo(
    () => (pendingLeave ? { text: pendingLeave.text, answer: answerLeave } : null),
    [pendingLeave, answerLeave],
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

  return { view, status, fatalError, start, unlock, app, leave };
}

/** Runs the start sequence once, when the window loads. */
export function useStartOnMount(start: () => Promise<void>) {
  useEffect(() => {
    void start();
  }, [start]);
}
