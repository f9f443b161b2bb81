// The settings page saves its own edits on top of the preferences as stored at the time of the
// save, so a consent policy changed elsewhere after the page opened survives the save.
import assert from 'node:assert/strict';
import { after, before, test } from 'node:test';
import { openPage, startApp, text } from './harness.mjs';

let app;
before(async () => {
  app = await startApp();
});
after(() => app?.close());

test('saving from the general section keeps a consent policy changed elsewhere', async () => {
  const { page } = app;
  await app.open();
  await openPage(page, 'nav.settings');
  const dateFormat = page.getByRole('combobox', { name: await text('en', 'settings.dateFormat') });
  await dateFormat.waitFor();

  const before = (await app.invoke('bootstrap_app')).preferences;
  assert.equal(before.unknownConsentPolicy, 'exclude');
  assert.equal(before.dateFormat, 'system');
  // Another part of the program changes the policy while the page is open.
  await app.invoke('save_preferences', { preferences: { ...before, unknownConsentPolicy: 'block' } });

  await dateFormat.selectOption('ymd');
  await page.getByRole('button', { name: await text('en', 'common.save'), exact: true }).click();
  await page.getByRole('status').filter({ hasText: await text('en', 'settings.saved') }).waitFor();

  const stored = (await app.invoke('bootstrap_app')).preferences;
  assert.deepEqual(stored, { ...before, unknownConsentPolicy: 'block', dateFormat: 'ymd' });
});

test('leaving with unsaved edits asks first: Stay keeps them, leaving drops them', async () => {
  const { page } = app;
  const en = (key) => text('en', key);
  const dateFormat = page.getByRole('combobox', { name: await en('settings.dateFormat') });
  await dateFormat.selectOption('dmy');

  await openPage(page, 'nav.contacts');
  const question = page.getByRole('dialog', { name: await en('app.leave.title') });
  await question.getByText(await en('settings.leaveWarning')).waitFor();
  await question.getByRole('button', { name: await en('app.leave.stay'), exact: true }).click();
  await question.waitFor({ state: 'detached' });
  assert.equal(await dateFormat.inputValue(), 'dmy');
  await page.getByRole('main', { name: await en('nav.settings') }).waitFor();

  await openPage(page, 'nav.contacts');
  await question.getByRole('button', { name: await en('app.leave.discard'), exact: true }).click();
  // Straight back, before the contacts page has even loaded: the discarded edit stays discarded.
  await page.getByRole('main', { name: await en('nav.contacts') }).waitFor();
  await openPage(page, 'nav.settings');
  await page.getByRole('main', { name: await en('nav.settings') }).waitFor();
  assert.equal(await dateFormat.inputValue(), 'ymd');
});
