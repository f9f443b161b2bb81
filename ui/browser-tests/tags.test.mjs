// The tags page against the real back end: create, the duplicate and blank-name refusals, paging
// over 120 tags, the membership dialog's selection across searches, delete with its own modal,
// and the reload when the contact sync applied changes.
import assert from 'node:assert/strict';
import { after, before, test } from 'node:test';
import { seedContactsSql, sql } from './database.mjs';
import { openPage, startApp, text } from './harness.mjs';

const FIRST_NAMES = ['Aisyah', 'Budi', 'Chen', 'Devi', 'Farid', 'Grace', 'Hafiz', 'Indra', 'Jia', 'Kumar'];

let app;
before(async () => {
  app = await startApp({ width: 1440, height: 900 });
  await sql(app.server, seedContactsSql(5, FIRST_NAMES));
  await app.open();
  await openPage(app.page, 'nav.tags');
});
after(() => app?.close());

const en = (key) => text('en', key);
const card = (name) => app.page.locator('[data-tag-id]').filter({ has: app.page.getByRole('heading', { name, exact: true }) });
const nameField = async () => app.page.getByRole('textbox', { name: await en('collections.name') });

async function submitTag(name) {
  await (await nameField()).fill(name);
  const sent = app.page.waitForResponse('**/invoke/save_tag');
  await app.page.getByRole('button', { name: await en('common.create'), exact: true }).click();
  return sent;
}

test('a new tag shows its card; a duplicate name in other letters and a blank name are refused with the form kept', async () => {
  const { page } = app;
  await page.getByText(await en('collections.empty')).waitFor();
  await submitTag('Wholesale');
  await page.getByRole('status').getByText(await en('collections.saved')).waitFor();
  const wholesale = card('Wholesale');
  await wholesale.getByText(await en('collections.uncategorized')).waitFor();
  assert.equal(await wholesale.locator('.mantine-Badge-label').innerText(), '0');
  assert.equal(await (await nameField()).inputValue(), '', 'a successful save empties the form');

  for (const [name, key] of [
    ['WHOLESALE', 'errors.conflict'],
    ['   ', 'errors.validation'],
  ]) {
    await submitTag(name);
    await page.getByRole('alert').getByText(await en(key)).waitFor();
    assert.equal(await (await nameField()).inputValue(), name, `the form keeps "${name}" after the refusal`);
  }
  await (await nameField()).fill('');
});

test('contacts selected under one search are added with those of the next, and the member filter finds a phone', async () => {
  const { page } = app;
  await card('Wholesale').getByRole('button', { name: await en('collections.manageContacts') }).click();
  const dialog = page.getByRole('dialog', { name: await en('collections.manageContacts') });
  const search = dialog.getByRole('textbox', { name: await en('collections.searchContacts') });
  const available = dialog.getByRole('region', { name: await en('collections.availableContacts') });
  const members = dialog.getByRole('region', { name: await en('collections.currentMembers') });

  await available.getByRole('checkbox', { name: 'Aisyah Tanaaaa' }).check();
  await available.getByRole('checkbox', { name: 'Budi Tanaaab' }).check();
  await search.fill('Chen');
  await available.getByRole('checkbox', { name: 'Chen Tanaaac' }).check();
  await available.getByText(`3 ${await en('collections.selected')}`).waitFor();
  assert.equal(await available.getByRole('checkbox', { name: 'Aisyah Tanaaaa' }).count(), 0, 'the earlier picks are hidden');

  const sent = page.waitForRequest('**/invoke/change_tag_membership');
  await available.getByRole('button', { name: await en('collections.addSelected') }).click();
  const args = (await sent).postDataJSON();
  assert.deepEqual([...args.input.contactIds].sort(), [
    '00000000-0000-7000-8000-000000000000',
    '00000000-0000-7000-8000-000000000001',
    '00000000-0000-7000-8000-000000000002',
  ]);
  await search.fill('');
  await members.getByText(`3 ${await en('collections.contactsAssigned')}`).waitFor();
  for (const name of ['Aisyah Tanaaaa', 'Budi Tanaaab', 'Chen Tanaaac']) await members.getByText(name).waitFor();
  assert.equal(await available.getByRole('checkbox', { name: 'Budi Tanaaab' }).count(), 0, 'members leave the available list');

  // The phone of the second contact; the back end's own member search does not read phones.
  await search.fill('0000001');
  await members.getByText('Budi Tanaaab').waitFor();
  assert.equal(await members.getByText('Aisyah Tanaaaa').count(), 0);

  await dialog.getByRole('button', { name: await en('common.done') }).click();
  await dialog.waitFor({ state: 'detached' });
  await page.waitForFunction(() => document.querySelector('[data-tag-id] .mantine-Badge-label')?.textContent === '3');
});

test('with 120 tags page 3 ends the list, and a search starts again on page 1', async () => {
  const { page } = app;
  await sql(
    app.server,
    `WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 119)
     INSERT INTO tags (id, workspace_id, name, color, category, created_at)
     SELECT printf('tag-%03d', i), 'local', printf('Bulk %03d', i), '#2563eb', 'Seeded', 1700000000000 + i FROM n;`,
  );
  // A contact-sync pass that changed contacts reloads the list.
  await page.evaluate(() => window.dispatchEvent(new Event('lumapost:contact-sync-applied')));
  const of = await en('contacts.of');
  await page.getByText(`1–50 ${of} 120`, { exact: true }).waitFor();
  const next = page.getByRole('button', { name: await en('contacts.nextPage') });
  await next.click();
  await page.getByText(`51–100 ${of} 120`, { exact: true }).waitFor();
  await next.click();
  await page.getByText(`101–120 ${of} 120`, { exact: true }).waitFor();
  assert.equal(await next.isDisabled(), true);

  await page.getByRole('searchbox', { name: await en('common.search') }).fill('Bulk 11');
  await page.getByText(`1–10 ${of} 10`, { exact: true }).waitFor();
  await page.getByRole('searchbox', { name: await en('common.search') }).fill('');
  await page.getByText(`1–50 ${of} 120`, { exact: true }).waitFor();
});

test('delete asks in its own modal: cancelling sends nothing, confirming removes the card', async () => {
  const { page } = app;
  const deletes = [];
  const onRequest = (request) => {
    if (request.url().endsWith('/invoke/delete_tag')) deletes.push(request);
  };
  page.on('request', onRequest);
  await page.getByRole('searchbox', { name: await en('common.search') }).fill('Whole');
  const wholesale = card('Wholesale');
  const deleteButton = wholesale.getByRole('button', { name: `${await en('collections.delete')} Wholesale` });
  const confirm = page.getByRole('dialog', { name: await en('collections.confirmDelete') });

  await deleteButton.click();
  await confirm.getByRole('button', { name: await en('common.cancel') }).click();
  await confirm.waitFor({ state: 'detached' });
  assert.equal(deletes.length, 0, 'cancelling makes no call');

  await deleteButton.click();
  await confirm.getByRole('button', { name: await en('collections.delete') }).click();
  await page.getByRole('status').getByText(await en('collections.deleted')).waitFor();
  await wholesale.waitFor({ state: 'detached' });
  assert.equal(deletes.length, 1);
  page.off('request', onRequest);
});
