// The accounts page and the top bar's account switcher against the real back end, which talks
// to the fake Graph server and keeps its tokens in a private Secret Service: registration through
// the form, a token Meta refuses, switching the active account, disconnecting and recovering,
// and removal with confirmation.
import assert from 'node:assert/strict';
import { after, before, test } from 'node:test';
import { openPage, startApp, text } from './harness.mjs';
import { startFakeGraph, startSecretService } from './peers.mjs';

const en = (key) => text('en', key);
const WABA = '102030405060';
const TOKEN = 'EAAGfakeSystemUserToken0123456789';
const REFUSED_TOKEN = 'rejected-token-0123456789abcdef';

let secrets;
let graph;
let app;
before(async () => {
  secrets = await startSecretService();
  graph = await startFakeGraph();
  // lumapost inherits these: the bus of the Secret Service and the Graph endpoint with its CA.
  Object.assign(process.env, secrets.env, graph.env);
  app = await startApp();
});
after(async () => {
  try {
    await app?.close();
  } finally {
    await graph?.stop();
    await secrets?.stop();
  }
});

const cards = () => app.page.locator('li[data-account-id]');
const card = (name) => cards().filter({ hasText: name });
const topBar = () => app.page.getByRole('banner');

async function switcher() {
  return topBar().getByRole('combobox', { name: await en('accounts.switchAccount'), exact: true });
}

/** Fills the registration form (opening it when closed) and submits it; resolves with the call's arguments. */
async function register(page, { name, phone, token }) {
  const panel = page.getByRole('region', { name: await en('accounts.addTitle') });
  if (!(await panel.isVisible())) await page.getByRole('button', { name: await en('accounts.add'), exact: true }).click();
  await panel.getByRole('textbox', { name: await en('accounts.displayName') }).fill(name);
  await panel.getByRole('textbox', { name: await en('accounts.wabaId') }).fill(WABA);
  await panel.getByRole('textbox', { name: await en('accounts.phoneNumberId') }).fill(phone);
  await panel.getByLabel(await en('accounts.accessToken')).fill(token);
  const sent = page.waitForRequest('**/invoke/create_meta_cloud_account');
  const answered = page.waitForResponse('**/invoke/create_meta_cloud_account');
  await panel.getByRole('button', { name: await en('accounts.validateAndAdd'), exact: true }).click();
  const args = (await sent).postDataJSON();
  await answered;
  return { panel, args };
}

test('an account registered through the form is shown connected', async () => {
  const { page } = app;
  await app.open();
  await openPage(page, 'nav.waAccounts');
  await page.getByText(await en('accounts.empty')).waitFor();
  assert.equal(await (await switcher()).isDisabled(), true);
  assert.match(await topBar().innerText(), new RegExp(await en('accounts.noActiveAccount')));

  const { panel, args } = await register(page, { name: 'Shop One', phone: '110000000001', token: TOKEN });
  assert.deepEqual(args, { input: { displayName: 'Shop One', wabaId: WABA, phoneNumberId: '110000000001', accessToken: TOKEN } });
  await page.getByRole('status').filter({ hasText: await en('accounts.metaCloudConnected') }).waitFor();
  await panel.waitFor({ state: 'detached' });
  const shown = card('Shop One');
  await shown.getByText(await en('accounts.stateConnected'), { exact: true }).waitFor();
  await shown.getByText('Fake Business 1 · +60 12-345 0001', { exact: true }).waitFor();
  assert.equal(await cards().count(), 1);
});

test('a token Meta refuses shows the coded error text and leaves no account', async () => {
  const { page } = app;
  const { panel } = await register(page, { name: 'Refused shop', phone: '110000000002', token: REFUSED_TOKEN });
  await page.getByRole('alert').filter({ hasText: await en('errors.authenticationRequired') }).waitFor();
  // The token is gone after the attempt; the name and ids stay for another try.
  assert.equal(await panel.getByLabel(await en('accounts.accessToken')).inputValue(), '');
  assert.equal(await panel.getByRole('textbox', { name: await en('accounts.displayName') }).inputValue(), 'Refused shop');
  assert.equal(await panel.getByRole('textbox', { name: await en('accounts.phoneNumberId') }).inputValue(), '110000000002');
  assert.equal(await cards().count(), 1);
  const snapshot = await app.invoke('bootstrap_app');
  assert.deepEqual(snapshot.accounts.map((a) => a.displayName), ['Shop One']);
});

test('the switcher changes the active account and the frame follows', async () => {
  const { page } = app;
  await register(page, { name: 'Second shop', phone: '110000000002', token: TOKEN });
  await card('Second shop').getByText(await en('accounts.stateConnected'), { exact: true }).waitFor();
  const ids = Object.fromEntries(
    await Promise.all(['Shop One', 'Second shop'].map(async (name) => [name, await card(name).getAttribute('data-account-id')])),
  );
  const select = await switcher();
  const connected = await en('accounts.stateConnected');
  assert.deepEqual(await select.locator('option').allInnerTexts(), [`Shop One · ${connected}`, `Second shop · ${connected}`]);

  for (const [name, identity] of [
    ['Second shop', 'Fake Business 2 · +60 12-345 0002'],
    ['Shop One', 'Fake Business 1 · +60 12-345 0001'],
  ]) {
    const saved = page.waitForRequest('**/invoke/save_account_context');
    await select.selectOption(ids[name]);
    assert.deepEqual((await saved).postDataJSON(), { input: { activeAccountId: ids[name], accountScope: 'active' } });
    await topBar().getByText(identity, { exact: true }).waitFor();
    await topBar().getByText(name, { exact: true }).waitFor();
    assert.equal(await select.inputValue(), ids[name]);
    assert.equal((await app.invoke('bootstrap_app')).account.id, ids[name]);
  }
});

test('disconnect, then recover: the card follows each state', async () => {
  const { page } = app;
  const shown = card('Second shop');
  const steps = [
    ['accounts.disconnect', 'disconnect_messaging_account', 'accounts.stateDisconnected'],
    ['accounts.reconnect', 'reconnect_messaging_account', 'accounts.stateConnected'],
  ];
  for (const [button, command, state] of steps) {
    const answered = page.waitForResponse(`**/invoke/${command}`);
    await shown.getByRole('button', { name: await en(button), exact: true }).click();
    assert.equal((await answered).status(), 200);
    await page.getByRole('status').filter({ hasText: await en('accounts.actionCompleted') }).waitFor();
    await shown.getByText(await en(state), { exact: true }).waitFor();
  }
});

test('removal asks first; declining sends nothing, confirming removes the account', async () => {
  const { page } = app;
  const removals = [];
  const onRequest = (request) => {
    if (request.url().endsWith('/invoke/remove_messaging_account')) removals.push(request.postDataJSON());
  };
  page.on('request', onRequest);
  try {
    const second = card('Second shop');
    const id = await second.getAttribute('data-account-id');
    const question = await en('accounts.removeConfirm');
    await second.getByRole('button', { name: await en('accounts.remove'), exact: true }).click();
    const confirmation = second.getByRole('alertdialog', { name: question });
    await confirmation.getByText(question).waitFor();
    await confirmation.getByRole('button', { name: await en('common.cancel'), exact: true }).click();
    await confirmation.waitFor({ state: 'detached' });
    assert.deepEqual(removals, []);
    assert.equal(await cards().count(), 2);

    await second.getByRole('button', { name: await en('accounts.remove'), exact: true }).click();
    await confirmation.getByRole('button', { name: await en('accounts.confirmRemove'), exact: true }).click();
    await page.getByRole('status').filter({ hasText: await en('accounts.actionCompleted') }).waitFor();
    await second.waitFor({ state: 'detached' });
    assert.deepEqual(removals, [{ input: { accountId: id, confirmed: true } }]);
    assert.deepEqual(
      (await app.invoke('bootstrap_app')).accounts.map((a) => a.displayName),
      ['Shop One'],
    );
  } finally {
    page.off('request', onRequest);
  }
});
