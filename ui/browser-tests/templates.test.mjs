// The templates page against the real back end: the active account is synchronised on entry (the
// sync command is not built yet, so its text shows on the error line), a draft saved twice is
// one template with two audit rows, and the editor's delete goes through the dialog.
import assert from 'node:assert/strict';
import { after, before, test } from 'node:test';
import { seedAccountSql, sql } from './database.mjs';
import { openPage, startApp, text } from './harness.mjs';

let app;
before(async () => {
  app = await startApp();
  await sql(app.server, seedAccountSql('acc-a', 'Shop A'));
  await app.invoke('save_account_context', { input: { activeAccountId: 'acc-a', accountScope: 'active' } });
});
after(() => app?.close());

const en = (key) => text('en', key);

test('a draft saved twice is one template, and the editor deletes it', async () => {
  const { page } = app;
  const sent = [];
  page.on('request', (request) => {
    const path = new URL(request.url()).pathname;
    if (path.startsWith('/invoke/')) sent.push({ name: path.slice('/invoke/'.length), body: request.postDataJSON() });
  });
  await app.open();
  await openPage(page, 'nav.templates');
  await page.getByRole('alert').filter({ hasText: 'not implemented' }).waitFor();
  assert.deepEqual(
    sent.filter((s) => s.name === 'sync_meta_templates').map((s) => s.body),
    [{ input: { accountId: 'acc-a' } }],
  );

  await page.getByRole('button', { name: await en('templates.newTemplate') }).click();
  const name = page.getByRole('textbox', { name: await en('templates.name') });
  await name.pressSequentially('Order Update!');
  assert.equal(await name.inputValue(), 'order_update_');
  await page.getByRole('textbox', { name: await en('templates.body') }).fill('Hello {{first_name}}, your order is ready.');
  await page.getByRole('button', { name: await en('templates.saveDraft') }).click();
  await page.getByRole('status').filter({ hasText: await en('templates.saved') }).waitFor();
  // Listen before the click: the answer can come back before a later listener is attached.
  const saved = page.waitForResponse('**/invoke/save_reply_template');
  await page.getByRole('button', { name: await en('templates.updateMapping') }).click();
  await saved;
  await page.getByRole('button', { name: await en('templates.updateMapping') }).waitFor();
  assert.equal((await sql(app.server, 'SELECT count(*) FROM message_templates;')).trim(), '1');
  assert.equal(
    (await sql(app.server, "SELECT count(*) FROM audit_events WHERE event_type = 'message_template.saved';")).trim(),
    '2',
  );

  await page.getByRole('button', { name: await en('common.delete'), exact: true }).click();
  const dialog = page.getByRole('dialog', { name: await en('templates.deleteConfirmTitle') });
  await dialog.getByRole('button', { name: await en('common.delete') }).click();
  await page.getByRole('status').filter({ hasText: await en('templates.deleted') }).waitFor();
  const deletes = sent.filter((s) => s.name === 'delete_reply_template');
  assert.equal(deletes.length, 1);
  assert.equal(deletes[0].body.input.confirmed, true);
  assert.equal((await sql(app.server, 'SELECT count(*) FROM message_templates;')).trim(), '0');
});
