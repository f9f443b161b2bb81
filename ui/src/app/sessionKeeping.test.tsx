import { act, fireEvent, render, screen } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { App } from './App';
import { TouchThrottle } from './useSessionKeeping';
import { commandError, installFakeBridge } from '@/test/fakeBridge';
import { notificationPage, securityStatus, setViewport, snapshot } from '@/test/fixtures';

describe('TouchThrottle', () => {
  it('touches on the first input, then once 30 s have passed', () => {
    const throttle = new TouchThrottle();
    const touched = [0, 10_000, 29_999, 31_000, 40_000, 61_000].map((t) => throttle.shouldTouch(t));
    expect(touched).toEqual([true, false, false, true, false, true]);
  });
});

describe('session keeping', () => {
  beforeEach(() => {
    setViewport(1280);
    vi.useFakeTimers({ shouldAdvanceTime: true });
  });
  afterEach(() => vi.useRealTimers());

  const lockEnabled = () =>
    installFakeBridge({
      get_security_status: securityStatus({ appLockEnabled: true }),
      bootstrap_app: () => snapshot(),
      list_notifications: notificationPage([]),
      touch_security_session: securityStatus({ appLockEnabled: true }),
      unlock_app: securityStatus({ appLockEnabled: true }),
    });

  it('shows the lock screen within 15 s of the back end locking, and the same route after unlocking', async () => {
    const fake = lockEnabled();
    render(<App />);
    await userEvent.setup({ advanceTimers: vi.advanceTimersByTime }).click(await screen.findByRole('button', { name: 'Tags' }));
    fake.handlers.get_security_status = securityStatus({ appLockEnabled: true, isLocked: true });
    await act(async () => {
      await vi.advanceTimersByTimeAsync(15_000);
    });
    expect(await screen.findByRole('heading', { name: 'Lumapost is locked' })).toBeInTheDocument();
    fake.handlers.get_security_status = securityStatus({ appLockEnabled: true });
    const user = userEvent.setup({ advanceTimers: vi.advanceTimersByTime });
    await user.type(screen.getByLabelText('PIN'), '123456{Enter}');
    expect(await screen.findByRole('heading', { level: 1, name: 'Tags' })).toBeInTheDocument();
  });

  it('refreshes into the lock screen when a touch is refused', async () => {
    const fake = lockEnabled();
    render(<App />);
    await screen.findByRole('main');
    fake.handlers.touch_security_session = () => {
      throw commandError('AUTHENTICATION_REQUIRED', 'errors.authenticationRequired', 'app is locked', true);
    };
    fake.handlers.get_security_status = securityStatus({ appLockEnabled: true, isLocked: true });
    fireEvent.keyDown(window, { key: 'a' });
    expect(await screen.findByRole('heading', { name: 'Lumapost is locked' })).toBeInTheDocument();
    expect(fake.callsOf('touch_security_session')).toHaveLength(1);
  });

  it('touches once for two key presses 10 s apart and again 31 s after the last touch', async () => {
    const fake = lockEnabled();
    render(<App />);
    await screen.findByRole('main');
    fireEvent.keyDown(window, { key: 'a' });
    await act(async () => {
      await vi.advanceTimersByTimeAsync(10_000);
    });
    fireEvent.pointerDown(window);
    expect(fake.callsOf('touch_security_session')).toHaveLength(1);
    await act(async () => {
      await vi.advanceTimersByTimeAsync(21_000);
    });
    fireEvent.keyDown(window, { key: 'b' });
    expect(fake.callsOf('touch_security_session')).toHaveLength(2);
  });

  it('checks for updates 15 s after the snapshot and announces the answer', async () => {
    const fake = lockEnabled();
    fake.handlers.check_for_updates = { available: false };
    const seen: unknown[] = [];
    const listener = (event: Event) => seen.push((event as CustomEvent).detail);
    window.addEventListener('lumapost:update-status', listener);
    render(<App />);
    await screen.findByRole('main');
    await act(async () => {
      await vi.advanceTimersByTimeAsync(14_000);
    });
    expect(fake.callsOf('check_for_updates')).toHaveLength(0);
    await act(async () => {
      await vi.advanceTimersByTimeAsync(1_500);
    });
    window.removeEventListener('lumapost:update-status', listener);
    expect(fake.callsOf('check_for_updates')).toEqual([{ manual: false }]);
    expect(seen).toEqual([{ available: false }]);
  });
});
