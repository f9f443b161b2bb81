import { render, screen } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { createElement } from 'react';
import { describe, expect, it, vi } from 'vitest';
import { installFakeBridge } from '@/test/fakeBridge';
import { defaultPreferences, notificationPage, securityStatus, snapshot } from '@/test/fixtures';

// The frame as the window starts it, with only English loaded: the tests' setup makes every
// catalogue available in the shared modules, so the frame is imported afresh.
async function freshApp() {
  vi.resetModules();
  const [{ App }, store] = await Promise.all([import('./App'), import('@/i18n/catalogue-store')]);
  return { App, store };
}

const handlers = (locale: string) => ({
  get_security_status: securityStatus({ locale }),
  bootstrap_app: snapshot({ preferences: defaultPreferences({ locale }) }),
  list_notifications: notificationPage([]),
  save_preferences: (args: Record<string, unknown>) => args.preferences,
  contact_sync_run: { applied: 0, archived: 0, deleted: 0 },
  contact_sync_poll: { applied: 0, archived: 0, deleted: 0 },
});

describe('languages loaded on first use', () => {
  it('shows a stored language once its catalogue has loaded', async () => {
    const { App, store } = await freshApp();
    installFakeBridge(handlers('ms-MY'));
    expect(store.isCatalogueLoaded('ms-MY')).toBe(false);
    render(createElement(App));
    expect(await screen.findByRole('navigation', { name: 'Navigasi utama' })).toBeInTheDocument();
    expect(store.isCatalogueLoaded('ms-MY')).toBe(true);
    expect(document.documentElement.lang).toBe('ms-MY');
  });

  it('switches to each language chosen in the top bar once its catalogue has loaded', async () => {
    const { App, store } = await freshApp();
    installFakeBridge(handlers('en'));
    render(createElement(App));
    const language = await screen.findByRole('combobox', { name: 'Language' });
    await userEvent.selectOptions(language, 'zh-CN');
    expect(await screen.findByRole('navigation', { name: '主导航' })).toBeInTheDocument();
    expect(store.isCatalogueLoaded('ms-MY')).toBe(false);
    await userEvent.selectOptions(screen.getByRole('combobox', { name: '语言' }), 'ms-MY');
    expect(await screen.findByRole('button', { name: 'Kenalan' })).toBeInTheDocument();
  });
});
