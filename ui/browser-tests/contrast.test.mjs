// Text contrast on every page of the sidebar, in the light and the dark theme, checked by axe's
// color-contrast rule in a real browser (jsdom cannot compute colours). A few contacts give the
// contacts page its rows, e-mails, pills and pager.
import assert from 'node:assert/strict';
import { after, before, test } from 'node:test';
import { contrastFailures } from './contrast.mjs';
import { seedContactsSql, sql } from './database.mjs';
import { startApp, text } from './harness.mjs';

const PAGES = [
  'nav.dashboard',
  'nav.waAccounts',
  'nav.contacts',
  'nav.tags',
  'nav.campaigns',
  'nav.occasions',
  'nav.reports',
  'nav.consent',
  'nav.templates',
  'nav.tools',
  'nav.settings',
];

let app;
before(async () => {
  app = await startApp({ width: 1440, height: 900 });
  await sql(
    app.server,
    `${seedContactsSql(12, ['Aisyah', 'Budi', 'Chen', 'Devi', 'Farid', 'Grace', 'Hafiz', 'Indra', 'Jia', 'Kumar'])}
UPDATE contacts SET email = 'aisyah@example.my' WHERE id = '00000000-0000-7000-8000-000000000000';`,
  );
});
after(() => app?.close());

for (const theme of ['light', 'dark']) {
  test(`every page passes color-contrast in the ${theme} theme`, async () => {
    const { page } = app;
    const preferences = (await app.invoke('bootstrap_app')).preferences;
    await app.invoke('save_preferences', { preferences: { ...preferences, theme } });
    await app.open();
    await page.reload();
    await page.waitForFunction((want) => document.documentElement.dataset.theme === want, theme);
    const nav = page.getByRole('navigation', { name: await text('en', 'nav.primaryNavigation') });
    const failures = [];
    for (const key of PAGES) {
      const label = await text('en', key);
      await nav.getByRole('button', { name: label, exact: true }).click();
      await page.getByRole('main', { name: label }).locator('h1').waitFor();
      if (key === 'nav.contacts') await page.getByText('aisyah@example.my').waitFor();
      // Let transitions and the first answers settle before colours are read.
      await page.waitForTimeout(400);
      for (const failure of await contrastFailures(page)) failures.push(`${label}: ${failure}`);
    }
    assert.deepEqual(failures, []);
  });
}
