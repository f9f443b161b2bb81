// The contacts page's timeline dialog and lead sources against the real back end: paging older
// events, the filter starting again from the newest, note delete with undo (and a declined
// confirmation sending nothing), editing and pinning, and the editor's find-or-create source.
import assert from 'node:assert/strict';
import { after, before, test } from 'node:test';
import { seedContactsSql, sql } from './database.mjs';
import { openPage, recordRequests, startApp, text } from './harness.mjs';

const AISYAH = '00000000-0000-7000-8000-000000000000';
const BUDI = '00000000-0000-7000-8000-000000000001';

let app;
before(async () => {
  app = await startApp({ width: 1440, height: 900 });
  // Aisyah has 35 notes, Note 01 the oldest; Budi's source is archived.
  await sql(
    app.server,
    `${seedContactsSql(2, ['Aisyah', 'Budi'])}
WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 35)
INSERT INTO notes (id, workspace_id, entity_type, entity_id, note_type, body, is_pinned, created_at, updated_at, deleted_at)
SELECT printf('note-%02d', i), 'local', 'contact', '${AISYAH}', 'general', printf('Note %02d', i), 0,
       1700000000000 + i * 1000, 1700000000000 + i * 1000, NULL FROM n;
INSERT INTO lead_sources (id, workspace_id, name, is_builtin, created_at, source_key, updated_at, archived_at)
VALUES ('source-fair', 'local', 'Trade fair 2024', 0, 1700000000000, NULL, 1700000000000, 1700000500000);
UPDATE contacts SET source_id = 'source-fair' WHERE id = '${BUDI}';`,
  );
  await app.open();
  await openPage(app.page, 'nav.contacts');
});
after(() => app?.close());

const en = (key) => text('en', key);
const events = () => app.page.locator('[data-event-id]');
const eventTexts = async () => (await events().allInnerTexts()).map((s) => /Note \d\d/.exec(s)?.[0] ?? s);

async function openTimeline(name) {
  await app.page.getByRole('button', { name: `${await en('timeline.open')} ${name}`, exact: true }).click();
  const dialog = app.page.getByRole('dialog', { name: new RegExp(name) });
  await dialog.waitFor();
  return dialog;
}

test('30 events, then the older 5 in order; a new filter starts again from the newest', async () => {
  const dialog = await openTimeline('Aisyah Tanaaaa');
  await app.page.waitForFunction(() => document.querySelectorAll('[data-event-id]').length === 30);
  const older = dialog.getByRole('button', { name: await en('timeline.loadOlder') });
  await older.click();
  await app.page.waitForFunction(() => document.querySelectorAll('[data-event-id]').length === 35);
  const shown = await eventTexts();
  assert.deepEqual(shown.slice(28), ['Note 07', 'Note 06', 'Note 05', 'Note 04', 'Note 03', 'Note 02', 'Note 01']);
  await older.waitFor({ state: 'detached' });

  const filters = dialog.getByRole('group', { name: await en('timeline.filter') });
  await filters.getByRole('button', { name: await en('timeline.filter.note') }).click();
  await app.page.waitForFunction(() => document.querySelectorAll('[data-event-id]').length === 30);
  assert.equal((await eventTexts())[0], 'Note 35');
  assert.equal(await filters.getByRole('button', { name: await en('timeline.filter.note') }).getAttribute('aria-pressed'), 'true');
});

test('deleting asks first: declining sends nothing, accepting offers undo, which brings the note back', async () => {
  const dialog = app.page.getByRole('dialog', { name: /Aisyah Tanaaaa/ });
  const deletes = recordRequests(app.page, 'delete_note');
  const newest = events().first();
  app.page.once('dialog', async (d) => {
    assert.equal(d.message(), await en('timeline.confirmDelete'));
    await d.dismiss();
  });
  await newest.getByRole('button', { name: await en('timeline.deleteNote') }).click();
  await app.page.waitForTimeout(300);
  assert.equal(deletes.seen.length, 0, 'declining makes no call');

  app.page.once('dialog', (d) => d.accept());
  await newest.getByRole('button', { name: await en('timeline.deleteNote') }).click();
  const undoLine = dialog.getByRole('status').filter({ hasText: await en('timeline.noteDeleted') });
  await undoLine.waitFor();
  await app.page.waitForFunction(() => !document.body.innerText.includes('Note 35'));
  deletes.stop();
  assert.deepEqual(deletes.seen, [{ input: { id: 'note-35', confirmed: true } }]);

  await undoLine.getByRole('button', { name: await en('timeline.undo') }).click();
  await undoLine.waitFor({ state: 'detached' });
  await app.page.waitForFunction(() => document.body.innerText.includes('Note 35'));
});

test('editing then cancelling leaves the note, the pin box hides while editing, and a blank body cannot be sent', async () => {
  const dialog = app.page.getByRole('dialog', { name: /Aisyah Tanaaaa/ });
  const body = dialog.getByRole('textbox', { name: await en('timeline.notePlaceholder') });
  const pinBox = dialog.getByRole('checkbox', { name: await en('timeline.pinNote') });
  await body.fill('   ');
  assert.equal(await dialog.getByRole('button', { name: await en('timeline.addNote') }).isDisabled(), true);

  const target = events().filter({ hasText: 'Note 10' });
  await target.getByRole('button', { name: await en('timeline.editNote') }).click();
  assert.equal(await body.inputValue(), 'Note 10');
  assert.equal(await pinBox.count(), 0, 'no pin box while editing');
  await body.fill('Changed but cancelled');
  await dialog.getByRole('button', { name: await en('common.cancel') }).click();
  assert.equal(await body.inputValue(), '');
  await pinBox.waitFor();
  await target.waitFor();

  const creates = recordRequests(app.page, 'create_note');
  await body.fill('  Call back Friday  ');
  assert.match(await dialog.getByText(/ \/ 10,000$/).innerText(), /^20 \/ 10,000$/);
  await dialog.getByRole('button', { name: await en('timeline.addNote') }).click();
  await app.page.waitForFunction(() => document.body.innerText.includes('Call back Friday'));
  creates.stop();
  assert.equal(creates.seen[0].input.body, '  Call back Friday  ', 'the body is sent as typed');

  await target.getByRole('button', { name: await en('timeline.pinNote') }).click();
  const pinned = events().filter({ hasText: 'Note 10' });
  await pinned.getByText(await en('timeline.pinned'), { exact: true }).waitFor();
  await pinned.getByRole('button', { name: await en('timeline.unpinNote') }).waitFor();
  await app.page.keyboard.press('Escape');
  await dialog.waitFor({ state: 'detached' });
});

async function saveNewContact(firstName, source) {
  const { page } = app;
  await page.getByRole('button', { name: await en('contacts.newContact'), exact: true }).click();
  const dialog = page.getByRole('dialog', { name: await en('contacts.newContact') });
  await dialog.getByRole('textbox', { name: await en('contacts.firstName'), exact: true }).fill(firstName);
  await dialog.getByLabel(await en('contacts.source')).fill(source);
  const sent = page.waitForRequest('**/invoke/create_contact');
  await dialog.getByRole('button', { name: await en('common.save'), exact: true }).click();
  const args = (await sent).postDataJSON();
  await dialog.waitFor({ state: 'detached' });
  return args.input.sourceId;
}

test('the editor finds a source by name in any case, creates a new one once, and keeps an archived one', async () => {
  const { page } = app;
  const made = recordRequests(app.page, 'save_lead_source');
  assert.equal(await saveNewContact('Citra', 'manual ENTRY'), 'source-manual');
  const expo = await saveNewContact('Dewi', 'Expo');
  assert.equal(await saveNewContact('Eka', 'expo'), expo, 'the second contact reuses the new source');
  made.stop();
  assert.deepEqual(made.seen, [{ input: { name: 'Expo' } }]);

  // The list filter offers the active sources only, built-ins by their translated names.
  await page.getByRole('combobox', { name: await en('contacts.source'), exact: true }).click();
  const options = await page.getByRole('option').allInnerTexts();
  for (const name of ['Manual entry', 'Contact import', 'Expo']) assert.ok(options.includes(name), `${name} in ${options}`);
  assert.ok(!options.includes('Trade fair 2024'), 'archived sources are not offered');
  await page.keyboard.press('Escape');

  // Budi's source is archived: the field shows its name and saving unchanged keeps it.
  await page.getByRole('button', { name: (await en('contacts.rowActions')).replace('{name}', 'Budi Tanaaab') }).click();
  await page.getByRole('menuitem', { name: await en('common.edit') }).click();
  const editor = page.getByRole('dialog', { name: await en('contacts.editContact') });
  assert.equal(await editor.getByLabel(await en('contacts.source')).inputValue(), 'Trade fair 2024');
  const sent = page.waitForRequest('**/invoke/update_contact');
  await editor.getByRole('button', { name: await en('common.save'), exact: true }).click();
  assert.equal((await sent).postDataJSON().input.sourceId, 'source-fair');
  await editor.waitFor({ state: 'detached' });
});
