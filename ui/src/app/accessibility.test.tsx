import { render, screen } from '@testing-library/react';
import { describe, expect, it } from 'vitest';
import { App } from './App';
import { axeViolations } from '@/test/axe';
import { commandError, installFakeBridge } from '@/test/fakeBridge';
import { notification, notificationPage, securityStatus, setViewport, snapshot } from '@/test/fixtures';

const unlocked = { get_security_status: securityStatus(), bootstrap_app: snapshot() };
const locked = { get_security_status: securityStatus({ appLockEnabled: true, isLocked: true }) };
const failing = {
  get_security_status: () => {
    throw commandError('DATABASE_ERROR', 'errors.database');
  },
};

describe('frame accessibility', () => {
  it.each([
    ['the application shell', unlocked, () => screen.findByRole('main'), 1280],
    ['the compact shell', unlocked, () => screen.findByRole('main'), 600],
    ['the lock screen', locked, () => screen.findByLabelText('PIN'), 1280],
    ['the error screen', failing, () => screen.findByRole('alert'), 1280],
  ])('%s passes axe', async (_label, handlers, ready, width) => {
    setViewport(width);
    installFakeBridge({ ...handlers, list_notifications: notificationPage([notification()]) });
    const { container } = render(<App />);
    await ready();
    expect(await axeViolations(container)).toEqual([]);
  });
});
