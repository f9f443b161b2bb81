// The contact list as a shop owner meets it, over 120 contacts: the frame stays put while the
// list scrolls and pages, the pager and rows change together, a failed load offers Retry, the
// export downloads its file and says what came of it, rows open the contact, and small windows
// keep consent and the row actions in view. Screenshots at 1440, 800 and 390 px go beside the others.
import assert from 'node:assert/strict';
import { readdir, readFile } from 'node:fs/promises';
import { join } from 'node:path';
import { after, before, test } from 'node:test';
import { seedContactsSql, sql } from './database.mjs';
import { buildDir, openPage, startApp, text } from './harness.mjs';

const COUNT = 120;
const FIRST_NAMES = ['Aisyah', 'Budi', 'Chen', 'Devi', 'Farid', 'Grace', 'Hafiz', 'Indra', 'Jia', 'Kumar'];
// Sorted first by name, so it is on page 1 beside the short ones.
const LONG_NAME = 'Aisyah Nurul Izzati binti Abdullah Rahman Kamaruddin Shah';

let app;
before(async () => {
  app = await startApp({ width: 1440, height: 900 });
  await sql(
    app.server,
    `${seedContactsSql(COUNT, FIRST_NAMES)}
UPDATE contacts SET display_name = '${LONG_NAME}' WHERE id = '00000000-0000-7000-8000-000000000000';`,
  );
  await app.open();
  await openPage(app.page, 'nav.contacts');
});
after(() => app?.close());

const en = (key) => text('en', key);
const position = async (from, to) => app.page.getByText(`${from}–${to} ${await en('contacts.of')} ${COUNT}`, { exact: true });
const button = async (key) => app.page.getByRole('button', { name: await en(key), exact: true });
const firstName = () => app.page.locator('tbody tr td:nth-child(2) p').first().innerText();

/** Holds the list_contacts requests that `which` picks (all by default) until `done()` lets them through. */
async function holdList(page, which = () => true) {
  let release;
  const held = new Promise((resolve) => (release = resolve));
  const handler = async (route) => {
    if (which(route.request())) await held;
    await route.fallback();
  };
  await page.route('**/invoke/list_contacts', handler);
  return {
    release,
    done: async () => {
      release();
      await page.unroute('**/invoke/list_contacts', handler);
    },
  };
}

test('the frame stays in view while the list scrolls, and a new page starts at its top', async () => {
  const { page } = app;
  await (await position(1, 50)).waitFor();
  await page.mouse.wheel(0, 5000);
  await page.waitForFunction(() => window.scrollY > 500);

  // Top bar, sidebar, the table's column names and the pager are all on screen at the bottom.
  const header = await page.locator('header').boundingBox();
  const sidebar = await page.getByRole('navigation', { name: await en('nav.primaryNavigation') }).boundingBox();
  const columns = await page.locator('thead').boundingBox();
  const pager = await (await button('contacts.nextPage')).boundingBox();
  assert.equal(header.y, 0);
  assert.ok(sidebar.y <= header.height, `sidebar at ${sidebar.y}`);
  assert.ok(Math.abs(columns.y - header.height) <= 2, `column names at ${columns.y}, top bar ${header.height} high`);
  assert.ok(pager.y + pager.height <= 900, `pager at ${pager.y}`);
  await page.screenshot({ path: join(buildDir(), 'browser-contacts-1440-scrolled.png') });

  // A row ticked on page 1 does not follow the user to page 2 unseen.
  await page.getByRole('checkbox', { name: (await en('contacts.selectRow')).replace('{name}', LONG_NAME) }).check();
  await page.getByRole('region', { name: await en('contacts.bulk.region') }).waitFor();
  await (await button('contacts.nextPage')).click();
  await (await position(51, 100)).waitFor();
  await page.waitForFunction(() => window.scrollY === 0);
  assert.equal(await page.getByRole('region', { name: await en('contacts.bulk.region') }).count(), 0);
  await (await button('contacts.previousPage')).click();
  await (await position(1, 50)).waitFor();
});

test('while a page loads the old rows stay with their pager, the list is busy and paging is off', async () => {
  const { page } = app;
  // Page 2 was seen before and shows from memory at once; page 3 has to be loaded.
  await (await button('contacts.nextPage')).click();
  await (await position(51, 100)).waitFor();
  await page.locator('[aria-busy="true"]').waitFor({ state: 'detached' });
  const hold = await holdList(page);
  try {
    const before = await firstName();
    await (await button('contacts.nextPage')).click();
    await page.locator('[aria-busy="true"]').waitFor();
    assert.ok(await (await position(51, 100)).isVisible(), 'the pager moved before the rows');
    assert.equal(await firstName(), before);
    assert.ok(await (await button('contacts.nextPage')).isDisabled());
    assert.ok(await (await button('contacts.previousPage')).isDisabled());
  } finally {
    await hold.done();
  }
  await (await position(101, 120)).waitFor();
  assert.equal(await page.locator('[aria-busy="true"]').count(), 0);
  assert.ok(await (await button('contacts.previousPage')).isEnabled());
  await (await button('contacts.previousPage')).click();
  await (await position(51, 100)).waitFor();
  await (await button('contacts.previousPage')).click();
  await (await position(1, 50)).waitFor();
});

test('a newer search answer wins over an older one that arrives late', async () => {
  const { page } = app;
  const search = page.getByRole('searchbox', { name: await en('contacts.searchLabel') });
  // The first search is held; the second one answers at once, and the first arrives after it.
  const isGrace = (request) => request.url().endsWith('/list_contacts') && request.postData().includes('"Grace"');
  const hold = await holdList(page, isGrace);
  const graceSent = page.waitForRequest(isGrace);
  await search.fill('Grace');
  await graceSent;
  await search.fill('Kumar');
  await page.getByText(`1–12 ${await en('contacts.of')} 12`, { exact: true }).waitFor();
  const graceAnswered = page.waitForResponse((response) => isGrace(response.request()));
  await hold.done();
  await graceAnswered;
  await page.waitForTimeout(200);
  const names = await page.locator('tbody tr td:nth-child(2) p').allInnerTexts();
  assert.equal(names.length, 12);
  assert.ok(names.every((name) => name.startsWith('Kumar ')), names.join(', '));
  await search.fill('');
  await (await position(1, 50)).waitFor();
});

test('a failed load offers Retry, which loads the page', async () => {
  const { page } = app;
  const drop = (route) => route.abort('connectionreset');
  await page.route('**/invoke/list_contacts', drop);
  await (await button('contacts.nextPage')).click();
  const alert = page.getByRole('alert');
  const retry = alert.getByRole('button', { name: await en('common.retry'), exact: true });
  await retry.waitFor();
  await page.unroute('**/invoke/list_contacts', drop);
  await retry.click();
  await (await position(51, 100)).waitFor();
  await alert.waitFor({ state: 'detached' });
  await (await button('contacts.previousPage')).click();
  await (await position(1, 50)).waitFor();
});

test('an export in the browser downloads the file and says what came of it', async () => {
  const { page } = app;
  // The browser has no save dialog: the back end keeps the file for the page, which downloads it.
  await (await button('contacts.export')).click();
  const downloaded = page.waitForEvent('download');
  await page.getByRole('menuitem', { name: await en('contacts.exportCsv') }).click();
  const download = await downloaded;
  assert.equal(download.suggestedFilename(), 'contacts.csv');
  const lines = (await readFile(await download.path(), 'utf8')).split('\r\n').filter((line) => line !== '');
  assert.ok(lines[0].startsWith('\uFEFF"first_name","last_name","display_name"'), lines[0]);
  assert.equal(lines.length, COUNT + 1);
  assert.ok(lines.some((line) => line.includes(`"${LONG_NAME}"`)));
  const done = (await en('contacts.exportDone.other')).replace('{count}', String(COUNT)).replace('{fileName}', 'contacts.csv');
  await page.getByRole('status').getByText(done).waitFor();
  // Served once: nothing of it is left in the run's download folder (in the data folder unless
  // the session has a runtime folder, which other runs may share).
  if (!process.env.XDG_RUNTIME_DIR) {
    const local = join(app.server.dataDir, 'local');
    const folders = (await readdir(local)).filter((name) => name.startsWith('downloads-'));
    assert.equal(folders.length, 1);
    assert.deepEqual(await readdir(join(local, folders[0])), []);
  }
});

test('a click on a row opens the contact, and the consent pill is never cut short', async () => {
  const { page } = app;
  const row = page.getByRole('row').filter({ hasText: 'Budi Tanaaab' });
  await row.locator('td:nth-child(3)').click();
  const editor = page.getByRole('dialog', { name: await en('contacts.editContact') });
  await editor.waitFor();
  assert.equal(await editor.getByRole('textbox', { name: await en('contacts.firstName'), exact: true }).inputValue(), 'Budi');
  await page.keyboard.press('Escape');
  await editor.waitFor({ state: 'detached' });
  // The closing editor takes the new-contact title before it fades out; the screenshot below waits
  // for it to be gone altogether.
  await page.getByRole('dialog').waitFor({ state: 'detached' });

  const pill = page.getByRole('row').filter({ hasText: LONG_NAME }).locator('[data-tone]');
  const cut = await pill.evaluate((el) => [...el.querySelectorAll('*'), el].some((e) => e.scrollWidth > e.clientWidth + 1));
  assert.equal(cut, false);
  await page.evaluate(() => window.scrollTo({ top: 0 }));
  await page.screenshot({ path: join(buildDir(), 'browser-contacts-1440.png') });
});

test('at 800 px the filters fold behind one button and consent and the row actions fit', async () => {
  const { page } = app;
  await page.setViewportSize({ width: 800, height: 700 });
  const filters = await button('contacts.filters');
  await filters.waitFor();
  const codeFilter = page.getByRole('textbox', { name: await en('contacts.countryCallingCode') });
  assert.equal(await codeFilter.isVisible(), false);

  const width = await page.evaluate(() => window.innerWidth);
  assert.ok(await page.evaluate(() => document.documentElement.scrollWidth <= window.innerWidth), 'the page scrolls sideways');
  const row = page.getByRole('row').filter({ hasText: LONG_NAME });
  for (const part of [row.locator('[data-tone]'), row.getByRole('button', { name: (await en('contacts.rowActions')).replace('{name}', LONG_NAME) })]) {
    const box = await part.boundingBox();
    assert.ok(box.x + box.width <= width, `ends at ${box.x + box.width} of ${width}`);
  }
  await page.screenshot({ path: join(buildDir(), 'browser-contacts-800.png') });

  await filters.click();
  await codeFilter.waitFor();
  await codeFilter.fill('60');
  const counted = page.getByRole('button', { name: (await en('contacts.filtersInUse')).replace('{count}', '1'), exact: true });
  await counted.waitFor();
  await codeFilter.fill('');
  await filters.click();
  await codeFilter.waitFor({ state: 'hidden' });
});

test('at 390 px each contact is one line that opens it, and the bottom bar marks the page', async () => {
  const { page } = app;
  await page.setViewportSize({ width: 390, height: 844 });
  await page.evaluate(() => window.scrollTo({ top: 0 }));
  const line = page.getByRole('listitem').filter({ hasText: 'Budi Tanaaab' });
  await line.waitFor();
  const box = await line.boundingBox();
  assert.ok(box.x + box.width <= 390, `line ends at ${box.x + box.width}`);
  assert.ok(await page.evaluate(() => document.documentElement.scrollWidth <= window.innerWidth), 'the page scrolls sideways');

  const current = page.getByRole('navigation', { name: await en('nav.mobileNavigation') }).locator('[aria-current="page"]');
  assert.equal((await current.innerText()).trim(), await en('nav.contacts'));
  const colours = await page
    .getByRole('navigation', { name: await en('nav.mobileNavigation') })
    .getByRole('button')
    .evaluateAll((buttons) => buttons.map((b) => getComputedStyle(b).color));
  assert.equal(new Set(colours).size, 2, 'the current page looks like the others');
  await page.screenshot({ path: join(buildDir(), 'browser-contacts-390.png') });

  await line.getByRole('button', { name: /^Budi Tanaaab/ }).click();
  await page.getByRole('dialog', { name: await en('contacts.editContact') }).waitFor();
  await page.keyboard.press('Escape');
  await page.setViewportSize({ width: 1440, height: 900 });
});
