// The accounts page on a computer whose secure store cannot be reached: the page says so before
// the form is used and keeps the submit off, and a registration sent anyway fails with nothing
// written, so no account is left behind that removal could not clear.
import assert from 'node:assert/strict';
import { after, before, test } from 'node:test';
import { sql } from './database.mjs';
import { openPage, startApp, text } from './harness.mjs';
import { startFakeGraph } from './peers.mjs';

const en = (key) => text('en', key);

let graph;
let app;
let savedBus;
before(async () => {
  graph = await startFakeGraph();
  savedBus = process.env.DBUS_SESSION_BUS_ADDRESS;
  // A session bus that does not exist: no Secret Service answers, and none is started on demand.
  Object.assign(process.env, graph.env, { DBUS_SESSION_BUS_ADDRESS: 'unix:path=/nonexistent/lumapost-no-bus' });
  app = await startApp();
});
after(async () => {
  if (savedBus === undefined) delete process.env.DBUS_SESSION_BUS_ADDRESS;
  else process.env.DBUS_SESSION_BUS_ADDRESS = savedBus;
  try {
    await app?.close();
  } finally {
    await graph?.stop();
  }
});

test('without a secure store the form says so and a registration writes nothing', async () => {
  const { page } = app;
  await app.open();
  await openPage(page, 'nav.waAccounts');
  const add = page.getByRole('button', { name: await en('accounts.add'), exact: true });
  const panel = page.getByRole('region', { name: await en('accounts.addTitle') });
  if (!(await panel.isVisible())) await add.click();
  await panel.getByText(await en('accounts.secureStoreUnavailableTitle')).waitFor();
  assert.equal(await panel.getByRole('button', { name: await en('accounts.validateAndAdd'), exact: true }).isDisabled(), true);

  const input = { displayName: 'Shop One', wabaId: '102030405060', phoneNumberId: '110000000001', accessToken: 'EAAGfakeSystemUserToken0123456789' };
  const refused = await app.invoke('create_meta_cloud_account', { input }).then(() => null, (error) => error.body);
  assert.equal(refused?.detailSafe, 'SECURE_STORE_UNAVAILABLE');
  const stored = await sql(app.server, 'SELECT count(*) FROM messaging_accounts;');
  assert.equal(stored.trim(), '0');
});
