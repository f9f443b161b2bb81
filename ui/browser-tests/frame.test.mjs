// The frame on a fresh data folder: the starting screen, the dashboard with its navigation, the
// language switch and the compact navigation's breakpoint.
import assert from 'node:assert/strict';
import { join } from 'node:path';
import { after, before, test } from 'node:test';
import { buildDir, startApp, text } from './harness.mjs';

// Windows this wide or narrower get the compact navigation (AppShellLayout's NARROW_MAX_WIDTH).
const COMPACT_MAX_WIDTH = 760;

const groups = [
  { heading: null, items: ['nav.dashboard'] },
  { heading: 'nav.crm', items: ['nav.waAccounts', 'nav.contacts', 'nav.tags'] },
  { heading: 'nav.marketing', items: ['nav.campaigns', 'nav.occasions', 'nav.reports', 'nav.consent', 'nav.templates'] },
  { heading: null, items: ['nav.tools', 'nav.settings'] },
];

let app;
before(async () => {
  app = await startApp({ width: 1280, height: 800 });
});
after(() => app?.close());

/** The sidebar's headings and items as the user reads them, in order. */
async function sidebar(page, locale) {
  const nav = page.getByRole('navigation', { name: await text(locale, 'nav.primaryNavigation') });
  await nav.waitFor();
  return {
    headings: await nav.locator('p:has(+ ul)').allTextContents(),
    items: await nav.getByRole('button').allInnerTexts(),
  };
}

async function expectedSidebar(locale) {
  const headings = [];
  const items = [];
  for (const group of groups) {
    if (group.heading) headings.push(await text(locale, group.heading));
    for (const key of group.items) items.push(await text(locale, key));
  }
  return { headings, items };
}

test('a fresh data folder shows the starting screen, then the dashboard frame', async () => {
  const { page } = app;
  // Hold the snapshot back so the starting screen stays until it has been seen.
  let release;
  const held = new Promise((resolve) => (release = resolve));
  await page.route('**/invoke/bootstrap_app', async (route) => {
    await held;
    await route.fallback();
  });
  try {
    await app.open();
    await page.getByRole('heading', { name: await text('en', 'app.starting') }).waitFor();
  } finally {
    release();
  }

  await page.getByRole('main', { name: await text('en', 'nav.dashboard') }).waitFor();
  await page.unroute('**/invoke/bootstrap_app');
  assert.deepEqual(await sidebar(page, 'en'), await expectedSidebar('en'));
  const current = page.getByRole('navigation', { name: await text('en', 'nav.primaryNavigation') }).locator('[aria-current="page"]');
  assert.equal(await current.innerText(), await text('en', 'nav.dashboard'));
  await page.screenshot({ path: join(buildDir(), 'browser-frame.png') });
});

test('switching the language changes the frame texts', async () => {
  const { page } = app;
  for (const [from, to] of [
    ['en', 'zh-CN'],
    ['zh-CN', 'ms-MY'],
  ]) {
    await page.getByRole('combobox', { name: await text(from, 'settings.language'), exact: true }).selectOption(to);
    const main = page.getByRole('main', { name: await text(to, 'nav.dashboard') });
    await main.waitFor();
    assert.deepEqual(await sidebar(page, to), await expectedSidebar(to));
    assert.equal(await page.locator('html').getAttribute('lang'), to);
  }
});

test('the compact navigation appears at its breakpoint and not one pixel above it', async () => {
  const { page } = app;
  const locale = 'ms-MY';
  const menuButton = page.locator('header').getByRole('button', { name: await text(locale, 'common.more'), exact: true });
  const compactNav = page.getByRole('navigation', { name: await text(locale, 'nav.mobileNavigation') });

  await page.setViewportSize({ width: COMPACT_MAX_WIDTH, height: 800 });
  await menuButton.waitFor();
  await compactNav.waitFor();

  await page.setViewportSize({ width: COMPACT_MAX_WIDTH + 1, height: 800 });
  await menuButton.waitFor({ state: 'detached' });
  assert.equal(await compactNav.count(), 0);
  assert.equal(await menuButton.count(), 0);
});
