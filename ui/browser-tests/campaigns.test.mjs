// The campaign list and the reports page against the real back end, on campaigns written into the
// database: a status changed there shows within one poll, a clone asks for the suffixed name, and
// a paused campaign's report offers its two actions and leads back to a reloaded list, a pause puts
// the answered row first, and a refused restart keeps its dialog open with the reason; a weighted
// campaign's variant report shows its figures per variant and its recipients; a delete removes the
// row, and a clone opens the wizard on the copy.
import assert from 'node:assert/strict';
import { after, before, test } from 'node:test';
import { seedAccountSql, seedCampaignSql, sql } from './database.mjs';
import { openPage, startApp, text } from './harness.mjs';

let app;
before(async () => {
  app = await startApp();
  await sql(app.server, seedAccountSql('acc-a', 'Shop A'));
  await sql(
    app.server,
    seedCampaignSql({
      id: 'cmp-summer',
      accountId: 'acc-a',
      name: 'Summer sale',
      status: 'running',
      updatedAt: 1_780_000_000_000,
      recipients: [
        ['r-1', 'Aisyah Rahman', '+60120000001', 'acknowledged', 1, null],
        ['r-2', 'Ben Tan', '+60120000002', 'failed', 1, 'META_REQUEST_REJECTED | code=131049'],
        ['r-3', 'Chong Wei', '+60120000003', 'pending', 0, null],
      ],
    }) + seedCampaignSql({ id: 'cmp-draft', accountId: 'acc-a', name: 'Draft promo', status: 'draft', updatedAt: 1_770_000_000_000 }),
  );
  await app.invoke('save_account_context', { input: { activeAccountId: 'acc-a', accountScope: 'active' } });
});
after(() => app?.close());

const en = (key) => text('en', key);

test('the campaign list follows the database and clones under the suffixed name', async () => {
  const { page } = app;
  await app.open();
  await openPage(page, 'nav.campaigns');
  const summer = page.getByRole('row').filter({ hasText: 'Summer sale' });
  await summer.getByText('67%').waitFor();
  await summer.getByText(await en('campaigns.status.running')).waitFor();
  await summer.getByText(await en('campaigns.metaError.ecosystem')).waitFor();
  const draft = page.getByRole('row').filter({ hasText: 'Draft promo' });
  await draft.getByText(await en('campaigns.guardsActive')).waitFor();

  await sql(app.server, "UPDATE campaigns SET status = 'paused', updated_at = updated_at + 1 WHERE id = 'cmp-summer';");
  await summer.getByText(await en('campaigns.status.paused')).waitFor({ timeout: 6000 });
  await summer.getByRole('button', { name: await en('common.resume') }).waitFor();

  const cloned = page.waitForRequest('**/invoke/clone_campaign');
  await summer.getByRole('button', { name: await en('campaigns.clone') }).click();
  assert.deepEqual((await cloned).postDataJSON(), { input: { campaignId: 'cmp-summer', name: 'Summer sale (copy)' } });
});

test('a paused campaign\u2019s report offers its actions and leads back to a reloaded list', async () => {
  const { page } = app;
  await sql(app.server, "UPDATE campaigns SET status = 'paused' WHERE id = 'cmp-summer';");
  await app.open();
  await openPage(page, 'nav.reports');
  const row = page.getByRole('button').filter({ hasText: 'Summer sale' });
  await row.getByText('Shop A · ').waitFor();
  assert.equal(await page.getByRole('button').filter({ hasText: 'Draft promo' }).count(), 0);

  await row.click();
  const tiles = page.getByRole('group', { name: await en('reports.metrics') });
  await tiles.waitFor();
  assert.equal((await tiles.innerText()).replace(/\s+/g, ' ').trim(), 'Recipients 3 Attempted 2 Accepted 1 Failed 1 Pending 1 Excluded 0');
  await page.getByRole('button', { name: await en('reports.refreshAudience') }).waitFor();
  const removable = page.getByRole('button', { name: new RegExp(`^${await en('reports.removeUnsent')}`) });
  assert.deepEqual(await removable.evaluateAll((buttons) => buttons.map((b) => b.getAttribute('aria-label'))), [
    `${await en('reports.removeUnsent')} Chong Wei`,
  ]);
  await page.getByText(await en('campaigns.metaError.ecosystem')).first().waitFor();

  const reloaded = page.waitForResponse('**/invoke/list_campaign_reports');
  await page.getByRole('button', { name: await en('reports.back') }).click();
  await reloaded;
  await page.getByRole('heading', { level: 1, name: await en('reports.title') }).waitFor();
});

test('a pause puts the answered row first, and a refused restart keeps its dialog open', async () => {
  const { page } = app;
  // The job is paused, so the worker leaves it alone while the campaign reads as running.
  await sql(
    app.server,
    seedCampaignSql({ id: 'cmp-live', accountId: 'acc-a', name: 'Live offer', status: 'running', updatedAt: 1_700_000_000_000 }) +
      seedCampaignSql({ id: 'cmp-done', accountId: 'acc-a', name: 'Old offer', status: 'completed', updatedAt: 1_690_000_000_000 }) +
      `INSERT INTO jobs (id, workspace_id, job_type, status, payload_json, created_at, updated_at)
       VALUES ('job-live', 'local', 'campaign_send', 'paused', '{"campaignId":"cmp-live"}', 1, 1);
       UPDATE campaigns SET job_id = 'job-live' WHERE id = 'cmp-live';`,
  );
  await app.open();
  await openPage(page, 'nav.campaigns');
  const live = page.getByRole('row').filter({ hasText: 'Live offer' });
  const paused = page.waitForResponse('**/invoke/control_campaign');
  await live.getByRole('button', { name: await en('common.pause') }).click();
  assert.equal((await paused).ok(), true);
  await page.getByRole('row').nth(1).filter({ hasText: 'Live offer' }).getByText(await en('campaigns.status.paused')).waitFor();

  const old = page.getByRole('row').filter({ hasText: 'Old offer' });
  await old.getByRole('button', { name: await en('campaigns.restart') }).click();
  const dialog = page.getByRole('dialog', { name: await en('campaigns.restartConfirmTitle') });
  const restart = page.waitForRequest('**/invoke/control_campaign');
  await dialog.getByRole('button', { name: await en('campaigns.restartConfirmAction') }).click();
  assert.deepEqual((await restart).postDataJSON(), { input: { campaignId: 'cmp-done', action: 'restart', confirmed: true } });
  await page.getByRole('alert').filter({ hasText: 'campaign has no persistent job' }).waitFor();
  await dialog.getByText('campaign has no persistent job').waitFor();
  await dialog.getByRole('button', { name: await en('common.cancel') }).first().click();
  await dialog.waitFor({ state: 'hidden' });
});

/** Leaves the campaigns page and comes back, so the list loads again at once. */
async function reopenCampaigns(page) {
  await openPage(page, 'nav.dashboard');
  await openPage(page, 'nav.campaigns');
}

test('a weighted campaign\u2019s variant report shows each variant\u2019s figures and the recipients', async () => {
  const { page } = app;
  const at = 1_710_000_000_000;
  await sql(
    app.server,
    `${seedCampaignSql({ id: 'cmp-ab', accountId: 'acc-a', name: 'Split offer', status: 'completed', updatedAt: at })}
UPDATE campaigns SET variant_mode = 'weighted' WHERE id = 'cmp-ab';
INSERT INTO campaign_variants (id, campaign_id, name, body, allocation, sort_order, created_at)
VALUES ('var-a', 'cmp-ab', 'Short text', 'Hi', 60, 0, ${at}), ('var-b', 'cmp-ab', 'Long text', 'Hello there', 40, 1, ${at});
INSERT INTO campaign_recipients (id, campaign_id, destination_normalized, consent_snapshot, status, attempt_count, variant_id,
                                 display_name, replied_at, opted_out_at, snapshot_at)
VALUES ('ab-1', 'cmp-ab', '+60120000011', 'opted_in', 'acknowledged', 1, 'var-a', 'Aisyah Rahman', ${at}, NULL, ${at}),
       ('ab-2', 'cmp-ab', '+60120000012', 'opted_in', 'failed', 2, 'var-a', 'Ben Tan', NULL, NULL, ${at}),
       ('ab-3', 'cmp-ab', '+60120000013', 'opted_in', 'ambiguous', 1, 'var-b', '', NULL, ${at}, ${at});`,
  );
  await reopenCampaigns(page);
  const row = page.getByRole('row').filter({ hasText: 'Split offer' });
  await row.getByText(`${await en('campaigns.variants.mode.weighted')} · 2`).waitFor();
  const loaded = page.waitForResponse('**/invoke/get_campaign_variant_report');
  await row.getByRole('button', { name: await en('campaigns.variants.viewReport') }).click();
  assert.equal((await loaded).ok(), true);
  await page.getByRole('heading', { name: 'Split offer' }).waitFor();
  await page.getByText(await en('campaigns.variants.mode.weighted'), { exact: true }).waitFor();

  const table = page.getByRole('table');
  const headers = await table.getByRole('columnheader').allInnerTexts();
  const columns = ['variant', 'assigned', 'attempted', 'acknowledged', 'failed', 'unconfirmed', 'replies', 'optOuts'];
  assert.deepEqual(headers.map((h) => h.trim()), await Promise.all(columns.map((c) => en(`campaigns.variants.${c}`))));
  const rows = await table.locator('tbody tr').evaluateAll((trs) =>
    trs.map((tr) => [...tr.querySelectorAll('td')].map((td) => td.innerText.replace(/\s+/g, ' ').trim())),
  );
  assert.deepEqual(rows, [
    ['Short text 60%', '2', '2', '1', '1', '0', '1', '0'],
    ['Long text 40%', '1', '1', '0', '0', '1', '0', '1'],
  ]);

  // The variant badge shows its name in capitals.
  const sample = await page.getByTestId('variant-recipient').allInnerTexts();
  const shown = sample.map((line) => line.replace(/\s+/g, ' ').trim());
  assert.deepEqual(shown, [
    `Aisyah Rahman +60120000011 SHORT TEXT ${await en('campaigns.recipientStatus.acknowledged')} ${await en('campaigns.variants.replied')}`,
    `Ben Tan +60120000012 SHORT TEXT ${await en('campaigns.recipientStatus.failed')} ${await en('campaigns.variants.noResponse')}`,
    `+60120000013 +60120000013 LONG TEXT ${await en('campaigns.recipientStatus.ambiguous')} ${await en('campaigns.variants.optedOut')}`,
  ]);

  const reloaded = page.waitForResponse('**/invoke/list_campaigns');
  await page.getByRole('button', { name: await en('campaigns.variants.back') }).click();
  await reloaded;
  await row.waitFor();
});

test('a delete removes the campaign after the confirmation, and a clone opens the wizard on the copy', async () => {
  const { page } = app;
  await reopenCampaigns(page);
  const draft = page.getByRole('row').filter({ hasText: 'Draft promo' });
  await draft.getByRole('button', { name: await en('campaigns.delete') }).click();
  const dialog = page.getByRole('dialog', { name: await en('campaigns.deleteConfirmTitle') });
  const deleted = page.waitForResponse('**/invoke/delete_campaign');
  await dialog.getByRole('button', { name: await en('common.delete') }).click();
  const answer = await deleted;
  assert.equal(answer.ok(), true, await answer.text());
  assert.deepEqual(answer.request().postDataJSON(), { input: { campaignId: 'cmp-draft', confirmed: true } });
  await dialog.waitFor({ state: 'hidden' });
  await draft.waitFor({ state: 'detached' });
  assert.equal(await sql(app.server, "SELECT count(*) FROM campaigns WHERE id = 'cmp-draft';"), '0\n');
  await reopenCampaigns(page);
  await page.getByRole('row').filter({ hasText: 'Old offer' }).waitFor();
  assert.equal(await draft.count(), 0);

  const old = page.getByRole('row').filter({ hasText: 'Old offer' });
  const cloned = page.waitForResponse('**/invoke/clone_campaign');
  await old.getByRole('button', { name: await en('campaigns.clone') }).click();
  const copy = await (await cloned).json();
  assert.equal(copy.name, 'Old offer (copy)');
  assert.notEqual(copy.id, 'cmp-done');
  await page.getByRole('textbox', { name: await en('campaigns.name') }).waitFor();
  assert.equal(await page.getByRole('textbox', { name: await en('campaigns.name') }).inputValue(), 'Old offer (copy)');
  assert.equal(
    await sql(app.server, `SELECT status || '|' || name FROM campaigns WHERE id = '${copy.id}';`),
    'draft|Old offer (copy)\n',
  );
});
