// The contact editor in a short window: a refused save brings the first field in error back into
// view and gives it focus, so a click on Save far below it never seems to do nothing.
import assert from 'node:assert/strict';
import { after, before, test } from 'node:test';
import { openPage, startApp, text } from './harness.mjs';

const en = (key) => text('en', key);

let app;
before(async () => {
  app = await startApp({ width: 1000, height: 420 });
});
after(() => app?.close());

/** Whether the element lies wholly inside the window. */
const inView = (locator) =>
  locator.evaluate((element) => {
    const box = element.getBoundingClientRect();
    return box.top >= 0 && box.bottom <= window.innerHeight;
  });

test('a refused save scrolls to the first field in error and focuses it', async () => {
  const { page } = app;
  await app.open();
  await openPage(page, 'nav.contacts');
  await page.getByRole('button', { name: await en('contacts.newContact'), exact: true }).click();
  const dialog = page.getByRole('dialog', { name: await en('contacts.newContact') });
  const firstName = dialog.getByRole('textbox', { name: await en('contacts.firstName'), exact: true });
  const save = dialog.getByRole('button', { name: await en('common.save'), exact: true });
  await firstName.waitFor();
  await save.scrollIntoViewIfNeeded();
  assert.equal(await inView(firstName), false, 'the first field is out of view once Save is');

  const creates = [];
  page.on('request', (request) => {
    if (new URL(request.url()).pathname === '/invoke/create_contact') creates.push(request.postDataJSON());
  });
  await save.click();
  await page.waitForFunction(() => document.activeElement?.getAttribute('aria-invalid') === 'true');
  assert.equal(await firstName.evaluate((element) => element === document.activeElement), true);
  assert.equal(await inView(firstName), true);
  await dialog.getByText(await en('errors.validation')).first().waitFor();
  assert.deepEqual(creates, []);
});
