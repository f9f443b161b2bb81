// Keeps the app-lock session alive while the user works, and notices when the back end locks.
import { useEffect, useRef } from 'react';
import { getSecurityStatus } from './api/get-security-status';
import { touchSecuritySession } from './api/touch-security-session';
import type { BootstrapSnapshot, SecurityStatus } from '@/lib/commands/types';

export const STATUS_POLL_MS = 15_000;
export const TOUCH_INTERVAL_MS = 30_000;

/**
 * Decides whether an input should touch the session: the first input does, later ones only
 * once TOUCH_INTERVAL_MS have passed since the last touch.
 */
export class TouchThrottle {
  private last: number | null = null;

  shouldTouch(now: number): boolean {
    if (this.last !== null && now - this.last < TOUCH_INTERVAL_MS) return false;
    this.last = now;
    return true;
  }
}

/**
 * Active while `snapshot` is given (lock enabled, unlocked, snapshot present). A new snapshot
 * object sets the timers up afresh and forgets the last touch.
 */
export function useSessionKeeping(
  snapshot: BootstrapSnapshot | null,
  onStatus: (status: SecurityStatus) => void,
  refresh: () => Promise<void>,
) {
  const handlers = useRef({ onStatus, refresh });
  handlers.current = { onStatus, refresh };

  useEffect(() => {
    if (!snapshot) return;
    const throttle = new TouchThrottle();
    const onInput = () => {
      if (!throttle.shouldTouch(Date.now())) return;
      touchSecuritySession().catch(() => void handlers.current.refresh());
    };
    const poll = window.setInterval(() => {
      getSecurityStatus().then(
        (status) => handlers.current.onStatus(status),
        () => undefined,
      );
    }, STATUS_POLL_MS);
    window.addEventListener('keydown', onInput, true);
    window.addEventListener('pointerdown', onInput, true);
    return () => {
      window.clearInterval(poll);
      window.removeEventListener('keydown', onInput, true);
      window.removeEventListener('pointerdown', onInput, true);
    };
  }, [snapshot]);
}
