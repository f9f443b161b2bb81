// The occasions page against the real back end on a fixed day (1 March 2026): a birthday rule is
// created through the five steps, previewed and activated; its upcoming send is skipped; the row
// menu pauses and resumes it, and the delete asks first.
import assert from 'node:assert/strict';
import { after, before, test } from 'node:test';
import { seedContactsSql, sql } from './database.mjs';
import { openPage, startApp, text } from './harness.mjs';

const AISYAH = '00000000-0000-7000-8000-000000000000';
const MARCH_1_2026 = 1_772_323_200_000;

let app;
before(async () => {
  process.env.LUMAPOST_TEST_CLOCK_START_MS = String(MARCH_1_2026);
  app = await startApp({ width: 1440, height: 900 });
  await sql(
    app.server,
    `${seedContactsSql(2, ['Aisyah', 'Budi'])}
UPDATE contacts SET birthday = '1990-03-06', consent_state = 'opted_in' WHERE id = '${AISYAH}';
INSERT INTO messaging_accounts (id, workspace_id, display_name, transport_type, connection_state, created_at, updated_at)
VALUES ('acct-a', 'local', 'Kedai A', 'meta_cloud', 'connected', 1, 1);
INSERT INTO account_capabilities (account_id, updated_at) VALUES ('acct-a', 1);
INSERT OR REPLACE INTO workspace_account_context (workspace_id, active_account_id, inbox_scope, updated_at)
VALUES ('local', 'acct-a', 'active', 3);
INSERT INTO message_templates (id, workspace_id, account_id, name, category, body, language_code, review_status, created_at, updated_at)
VALUES ('tpl-a', 'local', 'acct-a', 'birthday_wish', 'MARKETING', 'Happy birthday', 'en', 'reviewed', 1, 1);`,
  );
  await app.open();
  await openPage(app.page, 'nav.occasions');
});
after(() => app?.close());

const en = (key) => text('en', key);
const dialog = () => app.page.getByRole('dialog');
const inDialog = async (key) => dialog().getByRole('button', { name: await en(key), exact: true });

test('a rule is created through the five steps, activated after its preview, and its upcoming send skipped', async () => {
  const { page } = app;
  await page.getByText(await en('occasions.empty')).waitFor();
  await page.getByRole('button', { name: await en('occasions.create') }).first().click();
  await dialog().getByRole('textbox', { name: await en('occasions.name') }).fill('Birthday wishes');
  await (await inDialog('common.next')).click();
  await dialog().getByText(await en('occasions.consentEligibility')).waitFor();
  await (await inDialog('common.next')).click();
  await dialog().getByRole('button', { name: /birthday_wish/ }).click();
  await (await inDialog('common.next')).click();
  await dialog().getByLabel(await en('occasions.timeZone')).selectOption('Asia/Kuala_Lumpur');

  const previewed = page.waitForResponse('**/invoke/preview_occasion');
  await (await inDialog('common.next')).click();
  assert.equal((await previewed).ok(), true);
  const activate = await inDialog('occasions.activate');
  await assert.doesNotReject(() => activate.click({ trial: true }));
  await dialog().getByRole('listitem').filter({ hasText: 'Aisyah Tanaaaa' }).waitFor();

  const saved = page.waitForResponse('**/invoke/save_occasion');
  await activate.click();
  const rule = await (await saved).json();
  assert.equal(rule.status, 'active');
  await dialog().waitFor({ state: 'detached' });
  const row = page.getByRole('row').filter({ hasText: 'Birthday wishes' });
  await row.getByText(await en('occasions.status.active')).waitFor();

  await page.getByRole('tab', { name: await en('occasions.tab.upcoming') }).click();
  const item = page.getByRole('listitem').filter({ hasText: 'Aisyah Tanaaaa' });
  await item.waitFor();
  const skipped = page.waitForResponse('**/invoke/skip_occasion');
  await item.getByRole('button', { name: await en('occasions.skipThis') }).click();
  assert.equal((await skipped).ok(), true);
  await page.getByText(await en('occasions.noUpcoming')).waitFor();
});

test('the row menu pauses and resumes the rule, and a delete happens only after the confirmation', async () => {
  const { page } = app;
  await page.getByRole('tab', { name: await en('occasions.tab.automations') }).click();
  const row = page.getByRole('row').filter({ hasText: 'Birthday wishes' });
  const menu = row.getByRole('button', { name: `${await en('common.actions')}: Birthday wishes` });
  const control = async (itemKey, action) => {
    await menu.click();
    const sent = page.waitForRequest('**/invoke/control_occasion');
    await page.getByRole('menuitem', { name: await en(itemKey) }).click();
    assert.deepEqual((await sent).postDataJSON().input.action, action);
  };
  await control('occasions.pause', 'pause');
  await row.getByText(await en('occasions.status.paused')).waitFor();
  await control('occasions.activate', 'resume');
  await row.getByText(await en('occasions.status.active')).waitFor();

  const requests = [];
  const on = (request) => request.url().endsWith('/invoke/control_occasion') && requests.push(request.postDataJSON());
  page.on('request', on);
  await menu.click();
  await page.getByRole('menuitem', { name: await en('common.delete') }).click();
  await dialog().getByText(await en('occasions.deleteConfirm')).waitFor();
  await (await inDialog('common.cancel')).click();
  await dialog().waitFor({ state: 'hidden' });
  assert.deepEqual(requests, []);

  await menu.click();
  await page.getByRole('menuitem', { name: await en('common.delete') }).click();
  const deleted = page.waitForResponse('**/invoke/control_occasion');
  await (await inDialog('common.delete')).click();
  assert.equal((await deleted).ok(), true);
  page.off('request', on);
  assert.deepEqual(requests, [{ input: { id: requests[0].input.id, action: 'delete', confirmed: true } }]);
  await page.getByText(await en('occasions.empty')).waitFor();
});
