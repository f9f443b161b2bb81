// The consent page against the real back end: without an account only the policy can be saved;
// with accounts A and B and B active the forms act for B; choosing contacts fills the
// destination; record, suppress (and its refusal of a second one), the audited reversal with the
// reversed view, and the one-column layout of a 1,000-pixel window.
import assert from 'node:assert/strict';
import { after, before, test } from 'node:test';
import { seedContactsSql, sql } from './database.mjs';
import { openPage, recordRequests, startApp, text } from './harness.mjs';

const AISYAH = '00000000-0000-7000-8000-000000000000';
const CHEN = '00000000-0000-7000-8000-000000000002';

let app;
before(async () => {
  app = await startApp({ width: 1440, height: 900 });
  await app.open();
  await openPage(app.page, 'nav.consent');
});
after(() => app?.close());

const en = (key) => text('en', key);
const button = async (key) => app.page.getByRole('button', { name: await en(key), exact: true });
const form = async (titleKey) => app.page.locator('form').filter({ has: app.page.getByRole('heading', { name: await en(titleKey) }) });

test('without an account the record and suppress buttons are off, and the policy saves after a snapshot refresh', async () => {
  const { page } = app;
  await page.getByRole('heading', { name: await en('consent.policyTitle') }).waitFor();
  assert.equal(await (await button('consent.recordAction')).isDisabled(), true);
  assert.equal(await (await button('consent.suppressAction')).isDisabled(), true);

  const refreshes = recordRequests(app.page, 'bootstrap_app');
  await page.getByLabel(await en('consent.unknownPolicy')).selectOption('block');
  const saved = page.waitForRequest('**/invoke/save_consent_settings');
  await (await button('common.save')).click();
  assert.deepEqual((await saved).postDataJSON(), { input: { unknownConsentPolicy: 'block' } });
  await page.getByRole('status').getByText(await en('consent.settingsSaved')).waitFor();
  refreshes.stop();
  assert.equal(refreshes.seen.length, 1, 'the snapshot is refreshed before the notice');
  assert.equal(await page.getByLabel(await en('consent.unknownPolicy')).inputValue(), 'block');
});

test('with B active both forms name B, contacts fill the destination, and the record is stored for B', async () => {
  const { page } = app;
  await sql(
    app.server,
    `${seedContactsSql(3, ['Aisyah', 'Budi', 'Chen'])}
DELETE FROM contact_identifiers WHERE contact_id = '${CHEN}';
INSERT INTO messaging_accounts (id, workspace_id, display_name, transport_type, connection_state, created_at, updated_at)
VALUES ('acct-a', 'local', 'Kedai A', 'meta_cloud', 'connected', 1, 1),
       ('acct-b', 'local', 'Kedai B', 'meta_cloud', 'connected', 2, 2);
INSERT INTO account_capabilities (account_id, updated_at) VALUES ('acct-a', 1), ('acct-b', 2);
INSERT OR REPLACE INTO workspace_account_context (workspace_id, active_account_id, inbox_scope, updated_at)
VALUES ('local', 'acct-b', 'active', 3);`,
  );
  await page.reload();
  await openPage(page, 'nav.consent');
  const recordForm = await form('consent.recordTitle');
  const suppressForm = await form('consent.suppressTitle');
  const named = (await en('consent.account')).replace('{name}', 'Kedai B');
  await recordForm.getByText(named).waitFor();
  await suppressForm.getByText(named).waitFor();

  const contact = recordForm.getByLabel(await en('consent.contact'));
  const destination = recordForm.getByRole('textbox', { name: await en('consent.destination') });
  for (const [label, phone] of [
    ['Aisyah Tanaaaa', '+60120000000'],
    [await en('consent.noContact'), ''],
    ['Chen Tanaaac', ''],
    ['Aisyah Tanaaaa', '+60120000000'],
  ]) {
    await contact.selectOption({ label });
    assert.equal(await destination.inputValue(), phone, `choosing ${label}`);
  }
  await recordForm.getByRole('button', { name: await en('consent.recordAction') }).click();
  await page.getByRole('status').getByText(await en('consent.recordSaved')).waitFor();
  await page.getByRole('table', { name: await en('consent.historyTitle') }).getByText('Aisyah Tanaaaa').waitFor();
  const stored = await sql(app.server, `SELECT account_id, contact_id FROM consent_records WHERE normalized_destination = '+60120000000';`);
  assert.equal(stored.trim(), `acct-b|${AISYAH}`);
});

test('a second suppression of a number is refused with the form kept; a reversal needs a note and the tick', async () => {
  const { page } = app;
  const suppressForm = await form('consent.suppressTitle');
  const destination = suppressForm.getByRole('textbox', { name: await en('consent.destination') });
  await destination.fill('+60120000001');
  await suppressForm.getByRole('button', { name: await en('consent.suppressAction') }).click();
  await page.getByRole('status').getByText(await en('consent.suppressionSaved')).waitFor();
  await suppressForm.getByRole('button', { name: await en('consent.suppressAction') }).click();
  await page.getByRole('alert').getByText(await en('errors.conflict')).waitFor();
  assert.equal(await destination.inputValue(), '+60120000001');

  const register = page.getByRole('table', { name: await en('consent.suppressionTitle') });
  await register.getByRole('button', { name: await en('consent.reverse') }).click();
  const note = register.getByRole('textbox', { name: await en('consent.reversalNote') });
  const confirm = register.getByRole('checkbox', { name: await en('consent.reversalConfirm') });
  const reverse = register.getByRole('button', { name: await en('consent.reverse'), exact: true }).last();
  await note.fill('   ');
  await confirm.check();
  assert.equal(await reverse.isDisabled(), true, 'a blank note keeps Reverse off');
  await note.fill(' Customer asked again ');
  const reversals = recordRequests(app.page, 'reverse_suppression');
  await reverse.click();
  await page.getByRole('status').getByText(await en('consent.suppressionReversed')).waitFor();
  await note.waitFor({ state: 'detached' });
  reversals.stop();
  assert.equal(reversals.seen.length, 1);
  assert.equal(reversals.seen[0].input.note, ' Customer asked again ');
  assert.equal(reversals.seen[0].input.confirmed, true);

  const loads = recordRequests(app.page, 'get_consent_dashboard');
  await page.getByRole('checkbox', { name: await en('consent.showReversed') }).check();
  await register.getByText(await en('consent.reversed'), { exact: true }).waitFor();
  await register.getByText(`${await en('consent.reversalCount')}: 1`).waitFor();
  loads.stop();
  assert.equal(loads.seen.at(-1).query.includeRemoved, true);
});

test('at 1,000 pixels the work area is one column and the table heads are hidden', async () => {
  const { page } = app;
  await page.setViewportSize({ width: 1000, height: 900 });
  const policy = await (await form('consent.policyTitle')).boundingBox();
  const recordBox = await (await form('consent.recordTitle')).boundingBox();
  assert.ok(recordBox.y >= policy.y + policy.height, 'the record form sits below the policy form');
  assert.equal(await page.getByRole('columnheader', { name: await en('consent.recordedAt') }).isVisible(), false);
  await page.setViewportSize({ width: 1440, height: 900 });
});
