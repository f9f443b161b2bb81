// The contact import workspace of the tools page against the real back end: a pasted contact
// through mapping, preview, a confirmed start and the finished job; the validate and reject
// guards; auto-created custom fields; the error decision; a chosen file whose first fifty rows
// already exist; a duplicate pair merged into its second contact; and text contrast of the
// workspace in both themes.
import assert from 'node:assert/strict';
import { mkdtemp, readFile, rm, writeFile } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { after, before, test } from 'node:test';
import { contrastFailures } from './contrast.mjs';
import { seedContactsSql, sql } from './database.mjs';
import { openPage, recordRequests, startApp, text } from './harness.mjs';

const en = (key) => text('en', key);
// The worker claims queued jobs on its own schedule; a loaded machine needs some slack.
const JOB_DONE_TIMEOUT_MS = 45_000;

let app;
let folder;
before(async () => {
  // The file dialog's answer: fifty rows of the seeded contacts' phones, then ten new ones.
  folder = await mkdtemp(join(tmpdir(), 'lumapost-import-'));
  const lines = ['First Name,Phone'];
  for (let i = 0; i < 60; i += 1) lines.push(`Person ${i},+6012${String(i < 50 ? i : 9000 + i).padStart(7, '0')}`);
  const file = join(folder, 'shop.csv');
  await writeFile(file, `${lines.join('\n')}\n`);
  process.env.LUMAPOST_TEST_OPEN_PATH = file;
  app = await startApp({ width: 1440, height: 900 });
  await app.open();
  await openPage(app.page, 'nav.tools');
});
after(async () => {
  await app?.close();
  await rm(folder, { recursive: true, force: true });
});

const button = async (key, options = {}) => app.page.getByRole('button', { name: await en(key), exact: true, ...options });
const answered = (command) => app.page.waitForResponse((r) => new URL(r.url()).pathname === `/invoke/${command}`);

/** Answers the next confirmation question and resolves with its text. */
const nextQuestion = (accept) =>
  new Promise((resolve) =>
    app.page.once('dialog', async (dialog) => {
      resolve(dialog.message());
      await (accept ? dialog.accept() : dialog.dismiss());
    }),
  );

/** Closes the workspace if it is open and opens it afresh. */
async function reopenWorkspace() {
  const close = await button('imports.close');
  if (await close.count()) await close.click();
  const loaded = ['list_contact_import_sessions', 'list_contact_duplicates', 'list_contact_custom_fields'].map(answered);
  await (await button('imports.open')).click();
  await Promise.all(loaded);
}

async function stagePaste(content) {
  await app.page.getByRole('textbox', { name: await en('imports.paste') }).fill(content);
  const staged = answered('stage_contact_import_paste');
  await (await button('imports.stagePaste')).click();
  await staged;
  await app.page.getByRole('heading', { name: await en('imports.mapping') }).waitFor();
}

async function validate() {
  const prepared = answered('prepare_contact_import');
  await (await button('imports.validate')).click();
  await prepared;
  await app.page.getByRole('heading', { name: await en('imports.preview') }).waitFor();
}

const countOf = (name) => app.page.locator(`[data-count="${name}"]`).locator('p').first();

test('a pasted contact is mapped, previewed, started as a job and listed as completed', async () => {
  const { page } = app;
  await reopenWorkspace();
  await stagePaste('First Name,Phone,Email\nAisha,+60123456789,aisha@example.com');
  assert.equal(await page.getByLabel(await en('imports.field.first_name'), { exact: true }).inputValue(), 'First Name');
  assert.equal(await page.getByLabel(await en('imports.field.phone'), { exact: true }).inputValue(), 'Phone');
  assert.equal(await page.getByLabel(await en('imports.field.email'), { exact: true }).inputValue(), 'Email');
  await validate();
  assert.equal(await countOf('validRows').textContent(), '1');

  const start = page.getByRole('button', { name: `${await en('imports.start')} (1)`, exact: true });
  const question = nextQuestion(true);
  const started = answered('start_contact_import');
  const jobsReloaded = answered('list_jobs');
  await start.click();
  assert.equal(await question, await en('imports.startConfirm'));
  assert.equal((await started).status(), 200);
  await jobsReloaded;
  await page.locator('li[data-job-id]').getByText(await en('jobs.type.contact_import')).first().waitFor();

  // The workspace does not poll: reopen it until the worker has finished the job.
  const completed = await en('imports.session.completed');
  const deadline = Date.now() + JOB_DONE_TIMEOUT_MS;
  const history = page.getByRole('region', { name: await en('imports.history') });
  for (;;) {
    await reopenWorkspace();
    const first = history.getByRole('listitem').first();
    if ((await first.textContent()).includes(completed)) break;
    assert.ok(Date.now() < deadline, 'the import job did not complete');
    await page.waitForTimeout(500);
  }
  const stored = await sql(app.server, "SELECT display_name FROM contacts WHERE email = 'aisha@example.com';");
  assert.equal(stored.trim(), 'Aisha');
});

test('a template link in the browser downloads the template', async () => {
  // The browser has no save dialog: the back end keeps the file for the page, which downloads it.
  await reopenWorkspace();
  const downloaded = app.page.waitForEvent('download');
  await app.page.getByRole('button', { name: 'TXT template' }).click();
  const download = await downloaded;
  assert.equal(download.suggestedFilename(), 'lumapost-contact-import-template.txt');
  const bytes = await readFile(await download.path(), 'utf8');
  assert.ok(bytes.startsWith('\uFEFF"first_name"\t"last_name"\t'), bytes.slice(0, 80));
});

test('validating needs a phone, and rejecting unmapped columns sends no prepare', async () => {
  const { page } = app;
  await reopenWorkspace();
  await stagePaste('First Name,Phone,Shoe Size\nBudi,+60123450001,42');
  const phone = page.getByLabel(await en('imports.field.phone'), { exact: true });
  await phone.selectOption({ label: await en('imports.notMapped') });
  assert.equal(await (await button('imports.validate')).isDisabled(), true);
  await phone.selectOption('Phone');

  const prepares = recordRequests(app.page, 'prepare_contact_import');
  await page.getByLabel(await en('imports.unknownColumns')).selectOption({ label: await en('imports.unknownReject') });
  await (await button('imports.validate')).click();
  await page.getByRole('alert').getByText(await en('imports.error')).waitFor();
  prepares.stop();
  assert.deepEqual(prepares.seen, []);
});

test('unknown columns become text fields mapped as custom keys', async () => {
  const { page } = app;
  await reopenWorkspace();
  await stagePaste('First Name,Phone,Loyalty Tier,2nd Phone #\nChen,+60123450002,Gold,+60123450003');
  const saves = recordRequests(app.page, 'save_contact_custom_field');
  const prepares = recordRequests(app.page, 'prepare_contact_import');
  await page.getByLabel(await en('imports.unknownColumns')).selectOption({ label: await en('imports.unknownAutoCreate') });
  await validate();
  saves.stop();
  prepares.stop();
  assert.deepEqual(saves.seen.map((s) => [s.input.fieldKey, s.input.fieldType]), [['loyalty_tier', 'text'], ['field_nd_phone', 'text']]);
  const { mapping } = prepares.seen[0].input;
  assert.equal(mapping['custom:loyalty_tier'], 'Loyalty Tier');
  assert.equal(mapping['custom:field_nd_phone'], '2nd Phone #');
  const custom = await en('imports.customVariable');
  assert.equal(await page.getByLabel(`Loyalty Tier (${custom})`).inputValue(), 'Loyalty Tier');
  assert.equal(await page.getByLabel(`2nd Phone # (${custom})`).inputValue(), '2nd Phone #');
  const stored = await sql(app.server, 'SELECT field_key, field_type FROM contact_custom_field_definitions ORDER BY field_key;');
  assert.equal(stored.trim(), 'field_nd_phone|text\nloyalty_tier|text');
});

test('a row without a phone is reported, and continuing sends the missing-required choice', async () => {
  const { page } = app;
  await reopenWorkspace();
  await stagePaste('First Name,Phone,Email\nDewi,+60123450004,dewi@example.com\nEka,,eka@example.com');
  await validate();
  await page.getByText((await en('imports.rowsHaveErrors')).replace('{count}', '1')).waitFor();
  await page.getByRole('table').getByText('Phone number is required').waitFor();

  const starts = recordRequests(app.page, 'start_contact_import');
  const question = nextQuestion(true);
  const started = answered('start_contact_import');
  await (await button('imports.continueImport')).click();
  assert.equal(await question, await en('imports.missingPhoneConfirm'));
  await started;
  starts.stop();
  assert.equal(starts.seen.length, 1);
  assert.equal(starts.seen[0].input.includeMissingRequired, true);
  assert.equal(starts.seen[0].input.confirmed, true);
});

test('a chosen file whose first fifty rows already exist can start its ten new rows', async () => {
  const { page } = app;
  await sql(app.server, seedContactsSql(50, ['Ali', 'Bala', 'Chong', 'Dina', 'Farid', 'Gita', 'Hana', 'Iqbal', 'Jun', 'Kavi']));
  await reopenWorkspace();
  const staged = answered('stage_contact_import_file');
  await (await button('imports.chooseFile')).click();
  await staged;
  await validate();
  assert.equal(await countOf('existingRows').textContent(), '50');
  const start = page.getByRole('button', { name: `${await en('imports.start')} (10)`, exact: true });
  assert.equal(await start.isEnabled(), true);
  assert.equal(await page.getByRole('table').locator('tbody tr').count(), 50);
});

test('keeping the second contact of a pair merges the first into it', async () => {
  const { page } = app;
  const first = '00000000-0000-7000-8000-000000000000';
  const second = '00000000-0000-7000-8000-000000000001';
  await sql(app.server, `UPDATE contacts SET email = 'same@example.com' WHERE id IN ('${first}', '${second}');`);
  await reopenWorkspace();
  await page.getByRole('tab', { name: await en('imports.tab.duplicates') }).click();
  const card = page.locator(`[data-pair="${first}:${second}"]`);
  const merges = recordRequests(app.page, 'merge_contacts');
  const question = nextQuestion(true);
  const merged = answered('merge_contacts');
  const reloaded = answered('list_contact_duplicates');
  await card.locator(`[data-contact-id="${second}"]`).getByRole('button', { name: await en('imports.keepAndMerge') }).click();
  assert.equal(await question, await en('imports.mergeConfirm'));
  await merged;
  await reloaded;
  merges.stop();
  assert.deepEqual(merges.seen, [{ input: { targetContactId: second, sourceContactId: first, useSourceFields: [], confirmed: true } }]);
  await card.waitFor({ state: 'detached' });
});

test('the workspace with its preview passes color-contrast in both themes', async () => {
  const { page } = app;
  const failures = [];
  const preferences = (await app.invoke('bootstrap_app')).preferences;
  for (const theme of ['light', 'dark']) {
    await app.invoke('save_preferences', { preferences: { ...preferences, theme } });
    await page.reload();
    await page.waitForFunction((want) => document.documentElement.dataset.theme === want, theme);
    await openPage(page, 'nav.tools');
    await reopenWorkspace();
    await stagePaste('First Name,Phone\nGita,+60123450009\nHana,\nGita,+60123450009');
    await validate();
    // Let transitions settle before colours are read.
    await page.waitForTimeout(400);
    for (const failure of await contrastFailures(page)) failures.push(`${theme}: ${failure}`);
  }
  await app.invoke('save_preferences', { preferences });
  assert.deepEqual(failures, []);
});
