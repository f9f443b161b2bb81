// The contacts page over a hundred thousand contacts written straight into the database: the
// first page shows, paging moves on, and search answers while the user types.
import assert from 'node:assert/strict';
import { after, before, test } from 'node:test';
import { seedContactsSql, sql } from './database.mjs';
import { openPage, startApp, text } from './harness.mjs';

const COUNT = 100_000;
const FIRST_NAMES = ['Aisyah', 'Budi', 'Chen', 'Devi', 'Farid', 'Grace', 'Hafiz', 'Indra', 'Jia', 'Kumar'];

// Contact i is FIRST_NAMES[i % 10] "Tan" + i in four base-26 letters, phone +6012 and i in seven
// digits. Letters keep the names free of digits, so a name search never matches a phone too.
const code = (i) => [17576, 676, 26, 1].map((d) => String.fromCharCode(97 + (Math.floor(i / d) % 26))).join('');
const nameOf = (i) => `${FIRST_NAMES[i % 10]} Tan${code(i)}`;

// The same rows as nameOf, built by SQLite in one transaction; the search triggers index them.
const SEED = `${seedContactsSql(COUNT, FIRST_NAMES)}
SELECT count(*) FROM contacts;
`;

let app;
before(async () => {
  app = await startApp();
  const started = Date.now();
  const seeded = await sql(app.server, SEED);
  assert.equal(seeded.trim(), String(COUNT));
  // Reported, not asserted: the seeding is a set-up step, not the thing under test.
  console.log(`seeded ${COUNT} contacts in ${Date.now() - started} ms`);
});
after(() => app?.close());

const en = (key) => text('en', key);

/** Waits until the listed names are `expected`, then asserts them. */
async function expectRows(page, expected) {
  await page
    .waitForFunction(
      (want) => JSON.stringify([...document.querySelectorAll('tbody tr td:nth-child(2) p')].map((p) => p.textContent)) === want,
      JSON.stringify(expected),
    )
    .catch(() => undefined);
  assert.deepEqual(await page.locator('tbody tr td:nth-child(2) p').allInnerTexts(), expected);
}

test('pages and searches a hundred thousand contacts', async () => {
  const { page } = app;
  const of = await en('contacts.of');
  const position = (from, to, total) => page.getByText(`${from}–${to} ${of} ${total}`, { exact: true });
  await app.open();
  await openPage(page, 'nav.contacts');

  // Sorted by name: the Aisyahs come first, every tenth contact in turn; 50 rows a page.
  const aisyahs = (first) => Array.from({ length: 50 }, (_, k) => nameOf((first + k) * 10));
  await position('1', '50', '100,000').waitFor();
  await expectRows(page, aisyahs(0));
  await page.getByRole('button', { name: await en('contacts.nextPage'), exact: true }).click();
  await position('51', '100', '100,000').waitFor();
  await expectRows(page, aisyahs(50));

  // Typing a name narrows the list step by step, back on page 1.
  const search = page.getByRole('searchbox', { name: await en('contacts.searchLabel') });
  const target = 12_345;
  await search.pressSequentially('Grace', { delay: 20 });
  await position('1', '50', '10,000').waitFor();
  const graces = await page.locator('tbody tr td:nth-child(2) p').allInnerTexts();
  assert.equal(graces.length, 50);
  assert.ok(graces.every((name) => name.startsWith('Grace ')), graces.join(', '));
  await search.pressSequentially(` Tan${code(target)}`, { delay: 20 });
  await expectRows(page, [nameOf(target)]);
  await position('1', '1', '1').waitFor();

  // Part of the phone finds the one contact whose number holds it.
  await search.fill('');
  await position('1', '50', '100,000').waitFor();
  await search.fill(String(target).padStart(7, '0'));
  await expectRows(page, [nameOf(target)]);
  assert.match(await page.getByRole('row').filter({ hasText: nameOf(target) }).innerText(), /\+60120012345/);
});
