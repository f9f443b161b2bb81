// The contacts page against the real back end: create with a loosely written phone, the
// duplicate guard, search by name and phone, archive and restore, and a bulk trash.
import assert from 'node:assert/strict';
import { after, before, test } from 'node:test';
import { openPage, recordRequests, startApp, text } from './harness.mjs';

let app;
before(async () => {
  app = await startApp();
});
after(() => app?.close());

const en = (key) => text('en', key);

async function createContact(page, { firstName, lastName, phone }) {
  await page.getByRole('button', { name: await en('contacts.newContact'), exact: true }).click();
  const dialog = page.getByRole('dialog', { name: await en('contacts.newContact') });
  await dialog.getByRole('textbox', { name: await en('contacts.firstName'), exact: true }).fill(firstName);
  await dialog.getByRole('textbox', { name: await en('contacts.lastName'), exact: true }).fill(lastName);
  await dialog.getByRole('textbox', { name: await en('contacts.phone'), exact: true }).fill(phone);
  const sent = page.waitForRequest('**/invoke/create_contact');
  await dialog.getByRole('button', { name: await en('common.save'), exact: true }).click();
  return { dialog, args: (await sent).postDataJSON() };
}

/** The display names of the rows listed now, once the list shows exactly `expected`. */
async function expectRows(page, expected) {
  const names = page.getByRole('row').locator('td:nth-child(2) p');
  await page.waitForFunction(
    (want) => {
      const cells = [...document.querySelectorAll('tbody tr td:nth-child(2) p')].map((p) => p.textContent);
      return JSON.stringify(cells) === JSON.stringify(want) || (want.length === 0 && cells.length === 0);
    },
    expected,
    { timeout: 10_000 },
  ).catch(() => undefined);
  assert.deepEqual(await names.allInnerTexts(), expected);
}

async function rowAction(page, name, actionKey) {
  await page.getByRole('button', { name: (await en('contacts.rowActions')).replace('{name}', name), exact: true }).click();
  await page.getByRole('menuitem', { name: await en(actionKey), exact: true }).click();
}

test('create, duplicate guard, search, archive and restore', async () => {
  const { page } = app;
  await app.open();
  await openPage(page, 'nav.contacts');
  await page.getByText(await en('contacts.empty')).waitFor();

  // A phone written with spaces and brackets is listed in international form.
  const created = await createContact(page, { firstName: 'Aminah', lastName: 'Rahman', phone: ' +60 (12) 345 6789 ' });
  await created.dialog.waitFor({ state: 'detached' });
  const aminah = page.getByRole('row').filter({ hasText: 'Aminah Rahman' });
  await aminah.waitFor();
  assert.match(await aminah.innerText(), /\+60123456789/);

  // The same number written another way is refused with the catalogue text of the error the
  // back end gives for the page's own request sent again.
  const refused = await app
    .invoke('create_contact', created.args)
    .then(() => assert.fail('a duplicate phone was accepted'), (error) => error.body);
  const duplicate = await createContact(page, { firstName: 'Ben', lastName: 'Tan', phone: '60-12-345-6789' });
  const alert = duplicate.dialog.getByRole('alert');
  await alert.waitFor();
  assert.equal((await alert.innerText()).trim(), await en(refused.messageKey));
  // Closing an editor with changes asks first; confirming discards them.
  await duplicate.dialog.getByRole('button', { name: await en('common.close'), exact: true }).click();
  const discard = page.getByRole('dialog', { name: await en('contacts.confirmTitle') });
  await discard.getByText(await en('contacts.discardChanges')).waitFor();
  await discard.getByRole('button', { name: await en('contacts.confirm'), exact: true }).click();
  await duplicate.dialog.waitFor({ state: 'detached' });

  const other = await createContact(page, { firstName: 'Ben', lastName: 'Tan', phone: '+65 9876 5432' });
  await other.dialog.waitFor({ state: 'detached' });
  await expectRows(page, ['Aminah Rahman', 'Ben Tan']);

  // Search by a name prefix and by part of the phone.
  const search = page.getByRole('searchbox', { name: await en('contacts.searchLabel') });
  for (const term of ['Ami', '3456']) {
    await search.fill(term);
    await expectRows(page, ['Aminah Rahman']);
  }
  await search.fill('');
  await expectRows(page, ['Aminah Rahman', 'Ben Tan']);

  // Archive asks first, then moves the contact to the archived view; restore brings it back.
  await rowAction(page, 'Aminah Rahman', 'contacts.archive');
  const confirm = page.getByRole('dialog', { name: await en('contacts.confirmTitle') });
  await confirm.getByRole('button', { name: await en('contacts.confirm'), exact: true }).click();
  await expectRows(page, ['Ben Tan']);

  const views = page.getByRole('radiogroup', { name: await en('contacts.lifecycle') });
  await views.getByText(await en('contacts.lifecycle.archived'), { exact: true }).click();
  await expectRows(page, ['Aminah Rahman']);
  await rowAction(page, 'Aminah Rahman', 'contacts.restore');
  await expectRows(page, []);

  await views.getByText(await en('contacts.lifecycle.active'), { exact: true }).click();
  await expectRows(page, ['Aminah Rahman', 'Ben Tan']);
});

test('a bulk trash of two selected rows asks once and then empties the selection', async () => {
  const { page } = app;
  await expectRows(page, ['Aminah Rahman', 'Ben Tan']);
  const listed = await app.invoke('list_contacts', { query: { lifecycleState: 'active', page: 1, pageSize: 50 } });
  const ids = listed.data.map((c) => c.id).sort();
  const bulk = recordRequests(page, 'bulk_contact_action');
  for (const name of ['Aminah Rahman', 'Ben Tan']) {
    await page.getByRole('checkbox', { name: (await en('contacts.selectRow')).replace('{name}', name), exact: true }).check();
  }
  const bar = page.getByRole('region', { name: await en('contacts.bulk.region') });
  await bar.getByText((await en('contacts.selectedCount.other')).replace('{count}', '2')).waitFor();
  await bar.getByRole('button', { name: await en('contacts.bulk.trash'), exact: true }).click();

  const confirm = page.getByRole('dialog', { name: await en('contacts.confirmTitle') });
  await confirm.getByText((await en('contacts.confirm.bulkTrash.other')).replace('{count}', '2')).waitFor();
  await confirm.getByRole('button', { name: await en('contacts.confirm'), exact: true }).click();
  await page.getByText(await en('contacts.empty')).waitFor();
  await confirm.waitFor({ state: 'detached' });
  bulk.stop();

  // One question, one command for both rows, and nothing left selected.
  assert.equal(bulk.seen.length, 1);
  const { contactIds, action, confirmed } = bulk.seen[0].input;
  assert.deepEqual({ contactIds: [...contactIds].sort(), action, confirmed }, { contactIds: ids, action: 'trash', confirmed: true });
  assert.equal(await bar.count(), 0);

  const views = page.getByRole('radiogroup', { name: await en('contacts.lifecycle') });
  await views.getByText(await en('contacts.lifecycle.trash'), { exact: true }).click();
  await expectRows(page, ['Aminah Rahman', 'Ben Tan']);
  assert.equal(await page.getByRole('checkbox', { checked: true }).count(), 0);
});
