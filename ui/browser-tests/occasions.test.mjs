// The occasions page against the real back end on a fixed day (1 March 2026): a birthday rule is
// created through the five steps, previewed and activated; its upcoming send is skipped; the
// editor sends a test as a campaign; the row menu pauses and resumes it, and the delete asks
// first; a run written into the database shows in the history with its campaign's figures.
import assert from 'node:assert/strict';
import { after, before, test } from 'node:test';
import { seedCampaignSql, seedContactsSql, sql } from './database.mjs';
import { openPage, recordRequests, startApp, text } from './harness.mjs';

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

test('the editor sends a test to one contact as a campaign of its own', async () => {
  const { page } = app;
  await page.getByRole('tab', { name: await en('occasions.tab.automations') }).click();
  await page.getByRole('row').filter({ hasText: 'Birthday wishes' })
    .getByRole('button', { name: `${await en('common.actions')}: Birthday wishes` })
    .click();
  await page.getByRole('menuitem', { name: await en('common.edit') }).click();
  await dialog().getByRole('textbox', { name: await en('occasions.name') }).waitFor();
  await dialog().getByRole('navigation', { name: await en('occasions.editor.steps') })
    .getByRole('button', { name: new RegExp(`^5\\. ${await en('occasions.step.preview')}$`) })
    .click();
  const sendTest = await inDialog('occasions.sendTest');
  // No contact chosen yet: nothing to send to.
  assert.equal(await sendTest.isDisabled(), true);
  await dialog().getByLabel(await en('occasions.testContact')).selectOption({ label: 'Aisyah Tanaaaa · +60120000000' });

  const tested = page.waitForResponse('**/invoke/test_occasion');
  await sendTest.click();
  const answer = await tested;
  assert.equal(answer.ok(), true);
  const campaignId = await answer.json();
  assert.equal(typeof campaignId, 'string');
  await dialog().getByRole('status').filter({ hasText: await en('occasions.testQueued') }).waitFor();
  assert.equal(
    await sql(app.server, `SELECT name || '|' || account_id FROM campaigns WHERE id = '${campaignId}';
SELECT group_concat(contact_id) FROM campaign_recipients WHERE campaign_id = '${campaignId}';
SELECT count(*) FROM occasion_runs;`),
    `Birthday wishes · Test|acct-a\n${AISYAH}\n0\n`,
  );
  await dialog().getByRole('button', { name: await en('common.close') }).click();
  await dialog().waitFor({ state: 'detached' });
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

  const controls = recordRequests(page, 'control_occasion');
  const requests = controls.seen;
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
  controls.stop();
  assert.deepEqual(requests, [{ input: { id: requests[0].input.id, action: 'delete', confirmed: true } }]);
  await page.getByText(await en('occasions.empty')).waitFor();
});

test('the history lists a run with its campaign\u2019s figures, closed once the campaign is', async () => {
  const { page } = app;
  // A queued run whose one campaign has completed: the listing closes it.
  await sql(
    app.server,
    `INSERT INTO occasion_rules (id, workspace_id, account_id, name, occasion_type, date_field_key, default_template_id,
                            status, created_at, updated_at)
VALUES ('rule-h', 'local', 'acct-a', 'Anniversary notes', 'anniversary', 'anniversary', 'tpl-a', 'paused', 1, 1);
INSERT INTO occasion_runs (id, rule_id, local_run_date, scheduled_at, status, due_count, queued_count, skipped_count,
                           created_at, updated_at)
VALUES ('run-h', 'rule-h', '2026-02-28', ${MARCH_1_2026 - 86_400_000}, 'queued', 4, 3, 1, 1, 1);
${seedCampaignSql({
  id: 'cmp-h',
  accountId: 'acct-a',
  name: 'Anniversary notes · en',
  status: 'completed',
  updatedAt: MARCH_1_2026 - 3_600_000,
  recipients: [
    ['rh-1', 'Aisyah Tanaaaa', '+60120000000', 'acknowledged', 1, null],
    ['rh-2', 'Budi Tanaaab', '+60120000001', 'failed', 2, 'META_REQUEST_REJECTED'],
    ['rh-3', 'Cahya Tan', '+60120000002', 'acknowledged', 1, null],
  ],
})}
INSERT INTO occasion_run_campaigns (id, run_id, campaign_id, template_id, language_code, recipient_count, draft_json,
                                    status, created_at, updated_at)
VALUES ('link-h', 'run-h', 'cmp-h', 'tpl-a', 'en', 3, '{}', 'queued', 1, 1);`,
  );
  // Leaving the page and coming back loads it again.
  await openPage(page, 'nav.dashboard');
  await openPage(page, 'nav.occasions');
  await page.getByRole('tab', { name: await en('occasions.tab.history') }).click();
  const history = page.getByRole('tabpanel', { name: await en('occasions.tab.history') });
  const row = history.getByRole('row').filter({ hasText: 'Anniversary notes' });
  await row.waitFor();
  const cells = await row.getByRole('cell').allInnerTexts();
  assert.equal(cells.length, 6);
  assert.notEqual(cells[1].trim(), '');
  assert.deepEqual(
    [cells[0], ...cells.slice(2)].map((cell) => cell.trim()),
    ['Anniversary notes', '3', '2', '1', await en('occasions.runStatus.completed')],
  );
  assert.equal(await sql(app.server, "SELECT status FROM occasion_runs WHERE id = 'run-h';"), 'completed\n');
  assert.equal(await history.getByText(await en('occasions.noHistory')).count(), 0);
});
