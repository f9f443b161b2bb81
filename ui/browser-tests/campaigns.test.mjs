// The campaign list and the reports page against the real back end, on campaigns written into the
// database: a status changed there shows within one poll, a clone asks for the suffixed name, and
// a paused campaign's report offers its two actions and leads back to a reloaded list, a pause puts
// the answered row first, and a refused restart keeps its dialog open with the reason.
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
