// The campaign wizard against the real back end, in a browser whose zone is eight hours ahead of
// UTC: a composed campaign is saved as a draft, another is previewed twice, scheduled at a local
// time and finalised, and both are then listed.
import assert from 'node:assert/strict';
import { after, before, test } from 'node:test';
import { seedContactsSql, sql } from './database.mjs';
import { openPage, startApp, text } from './harness.mjs';

const en = (key) => text('en', key);
const TEMPLATE = {
  kind: 'template',
  name: 'order_ready',
  category: 'UTILITY',
  body: 'Hello {{1}}, your order is ready.',
  missingValueBehavior: 'block',
  isActive: true,
  language: 'en_US',
  metaTemplateConfig: {
    parameterFormat: 'numbered',
    bodyParameters: [{ key: '1', value: '{{first_name}}' }],
    header: { type: 'none', text: '', latitude: '', longitude: '', locationName: '', locationAddress: '' },
    footer: '',
    buttons: [],
  },
};

let app;
before(async () => {
  app = await startApp({ timezoneId: 'Asia/Kuala_Lumpur' });
  await sql(
    app.server,
    `${seedContactsSql(2, ['Aisyah', 'Budi'])}
UPDATE contacts SET consent_state = 'opted_in';
INSERT INTO messaging_accounts (id, workspace_id, display_name, transport_type, connection_state, created_at, updated_at)
VALUES ('acct-a', 'local', 'Kedai A', 'meta_cloud', 'connected', 1, 1);
INSERT INTO account_capabilities (account_id, updated_at) VALUES ('acct-a', 1);
INSERT OR REPLACE INTO workspace_account_context (workspace_id, active_account_id, inbox_scope, updated_at)
VALUES ('local', 'acct-a', 'active', 3);`,
  );
  await app.invoke('save_reply_template', { input: { ...TEMPLATE, accountId: 'acct-a' } });
  await sql(app.server, "UPDATE message_templates SET review_status = 'reviewed';");
});
after(() => app?.close());

/** From the campaigns page to the message step with the template chosen. */
async function composeUpToMessage(page, name) {
  // An empty list offers the button twice, in the header and in its empty state.
  await page.getByRole('button', { name: await en('campaigns.create') }).first().click();
  await page.getByRole('button', { name: await en('campaigns.guide.continue') }).click();
  await page.getByRole('textbox', { name: await en('campaigns.name') }).fill(name);
  const next = page.getByRole('button', { name: await en('common.continue') });
  await next.click();
  await page.getByRole('checkbox', { name: 'Aisyah Tanaaaa' }).waitFor();
  await next.click();
  await page.getByRole('radio', { name: 'order_ready' }).click();
  await page.getByTestId('body-preview').filter({ hasText: 'Hello Aisha, your order is ready.' }).waitFor();
  return next;
}

test('a composed campaign is saved as a draft, another is previewed, scheduled at local time and finalised', async () => {
  const { page } = app;
  await app.open();
  await openPage(page, 'nav.campaigns');

  await composeUpToMessage(page, 'Draft one');
  const saved = page.waitForResponse('**/invoke/save_campaign_draft');
  await page.getByRole('button', { name: await en('campaigns.saveDraft') }).click();
  assert.equal((await saved).status(), 200);
  await page.getByRole('button', { name: await en('campaigns.create') }).waitFor();

  const next = await composeUpToMessage(page, 'Spring sale');
  const firstPreview = page.waitForResponse('**/invoke/preview_campaign');
  await next.click();
  assert.equal((await firstPreview).status(), 200);
  await page.getByRole('cell', { name: /Hello Aisyah, your order is ready\./ }).waitFor();
  const secondPreview = page.waitForResponse('**/invoke/preview_campaign');
  await next.click();
  assert.equal((await secondPreview).status(), 200);
  await page.getByText(await en('campaigns.checksPassed')).waitFor();
  await page.getByRole('checkbox', { name: await en('campaigns.acknowledge') }).check();
  await next.click();

  await page.getByRole('radio', { name: await en('campaigns.scheduleOnce') }).check();
  const finalButton = page.getByRole('button', { name: await en('campaigns.scheduleCampaign') });
  assert.equal(await finalButton.isDisabled(), true);
  await page.getByLabel(await en('campaigns.scheduledTime')).fill('2030-05-06T09:30');
  const finalized = page.waitForRequest('**/invoke/finalize_campaign');
  const answered = page.waitForResponse('**/invoke/finalize_campaign');
  await finalButton.click();
  const input = (await finalized).postDataJSON().input;
  // 09:30 in Kuala Lumpur is 01:30 UTC.
  assert.equal(input.scheduledAt, Date.UTC(2030, 4, 6, 1, 30));
  assert.equal(input.safetyAcknowledged, true);
  assert.equal(input.source.sourceType, 'all_contacts');
  assert.equal((await answered).status(), 200, await (await answered).text());
  await page.getByRole('button', { name: await en('campaigns.create') }).waitFor();

  const listed = await app.invoke('list_campaigns', { query: { page: 1, pageSize: 20 } });
  const byName = Object.fromEntries(listed.data.map((c) => [c.name, c]));
  assert.equal(byName['Draft one']?.status, 'draft');
  assert.equal(byName['Spring sale']?.status, 'scheduled');
  assert.equal(byName['Spring sale']?.scheduledAt, Date.UTC(2030, 4, 6, 1, 30));
});
