// The job queue panel of the tools page against the real back end, with jobs written straight
// into the database in the states a worker would leave them: progress as percent, a declined
// cancel that sends nothing, and a retry that raises the attempt limit.
import assert from 'node:assert/strict';
import { after, before, test } from 'node:test';
import { sql } from './database.mjs';
import { openPage, recordRequests, startApp, text } from './harness.mjs';

let app;
before(async () => {
  app = await startApp();
});
after(() => app?.close());

const en = (key) => text('en', key);

// None of these is pending, so the worker claims none of them while the test looks.
const jobs = [
  { id: 'job-third', status: 'paused', current: 1, total: 3, attempts: 0, max: 3, percent: 33 },
  { id: 'job-most', status: 'completed', current: 3, total: 4, attempts: 1, max: 3, percent: 75 },
  { id: 'job-over', status: 'completed', current: 5, total: 4, attempts: 1, max: 3, percent: 100 },
  { id: 'job-unsized', status: 'paused', current: 0, total: 0, attempts: 0, max: 3, percent: 0 },
  { id: 'job-failed', status: 'failed', current: 2, total: 5, attempts: 3, max: 3, percent: 40 },
];

function seedJobs() {
  const now = Date.now();
  const rows = jobs.map(
    (j, i) =>
      `('${j.id}', 'local', 'data_export', '${j.status}', ${j.current}, ${j.total}, ${j.attempts}, ${j.max}, ` +
      `${j.status === 'failed' ? "'EXPORT_FAILED'" : 'NULL'}, ${now - i}, ${now - i})`,
  );
  return sql(
    app.server,
    'INSERT INTO jobs (id, workspace_id, job_type, status, progress_current, progress_total, attempt_count, ' +
      `max_attempts, last_error_code, created_at, updated_at) VALUES ${rows.join(', ')};`,
  );
}

const row = (page, id) => page.locator(`li[data-job-id="${id}"]`);

test('progress, a declined cancel and a retry', async () => {
  const { page } = app;
  await seedJobs();
  const controls = recordRequests(page, 'control_job').seen;

  await app.open();
  await openPage(page, 'nav.tools');
  await row(page, 'job-failed').waitFor();

  for (const job of jobs) {
    const bar = row(page, job.id).getByRole('progressbar');
    assert.equal(await bar.getAttribute('aria-valuenow'), String(job.percent), job.id);
  }

  // Declining the confirmation sends nothing and leaves the job as it was.
  const unsized = row(page, 'job-unsized');
  const asked = new Promise((resolve) =>
    page.once('dialog', async (dialog) => {
      resolve(dialog.message());
      await dialog.dismiss();
    }),
  );
  await unsized.getByRole('button', { name: await en('jobs.cancel'), exact: true }).click();
  assert.equal(await asked, await en('jobs.cancelConfirm'));

  // Only the failed job offers retry; it is sent without asking and the limit grows by three.
  const failed = row(page, 'job-failed');
  const retry = failed.getByRole('button', { name: await en('jobs.retry'), exact: true });
  for (const other of ['job-third', 'job-most', 'job-over', 'job-unsized']) {
    assert.equal(await row(page, other).getByRole('button', { name: await en('jobs.retry') }).count(), 0, other);
  }
  const answered = page.waitForResponse((r) => new URL(r.url()).pathname === '/invoke/control_job');
  await retry.click();
  const answer = await (await answered).json();
  assert.deepEqual(controls, [{ input: { jobId: 'job-failed', action: 'retry' } }]);
  assert.equal(answer.status, 'pending');
  assert.equal(answer.maxAttempts, 6);
  assert.equal(answer.lastErrorCode, null);

  // The panel lists again after the retry; the stored limit is the raised one (the worker may
  // already have taken the job up again, so its status is not asserted here).
  await failed.getByText(/\/6$/).waitFor();
  assert.equal((await sql(app.server, "SELECT max_attempts FROM jobs WHERE id = 'job-failed';")).trim(), '6');
  assert.equal((await sql(app.server, "SELECT status FROM jobs WHERE id = 'job-unsized';")).trim(), 'paused');
});
