// Direct access of the browser tests to the database of a running headless lumapost, through the
// sqlite3 command-line shell: for data that no command creates (jobs in a given state) or that
// would take too long to create one command at a time.
import { spawn } from 'node:child_process';
import { join, resolve } from 'node:path';

import { buildDir } from './harness.mjs';

// The app's SQL functions, which its phone triggers call (built beside the C++ tests).
const functionsExtension = () => resolve(buildDir(), 'tests', 'lumapost_sqlite_functions');

/** The database file of a server started by `startServer()`. */
export const databaseFile = (server) => join(server.dataDir, 'roaming', 'lumapost.db');

/**
 * Runs `script` against the server's database and resolves with its output, one row a line and
 * columns separated by '|'. The server keeps its own connection open; the busy timeout lets the
 * shell wait for its locks. Scripts hold only literals written by the tests themselves.
 */
export function sql(server, script) {
  return new Promise((resolve, reject) => {
    const load = `.load ${functionsExtension()} sqlite3_lumapost_init`;
    const child = spawn('sqlite3', ['-bail', '-cmd', '.timeout 10000', '-cmd', load, databaseFile(server)], {
      stdio: ['pipe', 'pipe', 'pipe'],
    });
    const out = [];
    const err = [];
    child.stdout.on('data', (chunk) => out.push(chunk));
    child.stderr.on('data', (chunk) => err.push(chunk));
    child.once('error', reject);
    child.once('close', (code) => {
      if (code === 0) resolve(Buffer.concat(out).toString());
      else reject(new Error(`sqlite3 ended with ${code}: ${Buffer.concat(err).toString()}`));
    });
    child.stdin.end(script);
  });
}

/**
 * A script writing `count` contacts in one transaction, for lists too long to make one command at
 * a time. Contact i is `firstNames[i % 10]` "Tan" + i in four base-26 letters, with the phone +6012
 * and i in seven digits; the search triggers index them. Names are the tests' own literals.
 */
export const seedContactsSql = (count, firstNames) => `
BEGIN;
WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < ${count - 1}),
named(i, first, last) AS (
  SELECT i, json_extract('${JSON.stringify(firstNames)}', '$[' || (i % 10) || ']'),
         'Tan' || char(97 + (i / 17576) % 26, 97 + (i / 676) % 26, 97 + (i / 26) % 26, 97 + i % 26)
  FROM n)
INSERT INTO contacts (id, workspace_id, first_name, last_name, display_name, country_code, source_id, created_at, updated_at)
SELECT printf('00000000-0000-7000-8000-%012d', i), 'local', first, last, first || ' ' || last, '60', 'source-manual',
       1700000000000 + i, 1700000000000 + i
FROM named;
WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < ${count - 1})
INSERT INTO contact_identifiers (id, contact_id, account_id, identifier_type, raw_value, normalized_value, country_code,
                                 is_primary, created_at)
SELECT printf('00000000-0000-7000-9000-%012d', i), printf('00000000-0000-7000-8000-%012d', i), NULL, 'phone',
       printf('+6012%07d', i), printf('+6012%07d', i), '60', 1, 1700000000000 + i
FROM n;
COMMIT;
`;

/**
 * A script writing one campaign of account `accountId` with a tag source and its recipients, as
 * the engine would have left it. `recipients` holds [id, name, phone, status, attempts, errorCode]
 * rows, each attempt with its row in campaign_attempts; texts are the tests' own literals.
 */
export const seedCampaignSql = ({ id, accountId, name, status, updatedAt, recipients = [] }) => `
BEGIN;
INSERT INTO campaigns (id, workspace_id, account_id, name, status, delivery_mode, meta_template_name, meta_template_language,
                       started_at, created_at, updated_at)
VALUES ('${id}', 'local', '${accountId}', '${name}', '${status}', 'meta_template', 'summer_offer', 'en_US',
        ${status === 'draft' ? 'NULL' : updatedAt}, ${updatedAt}, ${updatedAt});
INSERT INTO campaign_recipient_sources (id, campaign_id, source_type, source_definition_json, created_at)
VALUES ('${id}-source', '${id}', 'tag', '{"sourceType":"tag"}', ${updatedAt});
${recipients
  .map(
    ([rid, display, phone, rstatus, attempts, code]) =>
      `INSERT INTO campaign_recipients (id, campaign_id, destination_normalized, consent_snapshot, status, attempt_count,
                                       last_error_code, display_name, snapshot_at)
       VALUES ('${rid}', '${id}', '${phone}', 'opted_in', '${rstatus}', ${attempts}, ${code ? `'${code}'` : 'NULL'}, '${display}', ${updatedAt});
       INSERT INTO campaign_attempts (id, recipient_id, idempotency_key, attempt_number, outcome, error_code, attempted_at)
       SELECT '${rid}-' || n, '${rid}', 'campaign:${rid}:' || n, n, '${rstatus}', ${code ? `'${code}'` : 'NULL'}, ${updatedAt}
       FROM (WITH RECURSIVE k(n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM k WHERE n < ${attempts}) SELECT n FROM k) WHERE ${attempts} > 0;`,
  )
  .join('\n')}
COMMIT;
`;

/** A script writing one messaging account that has never been connected, with its capabilities row. */
export const seedAccountSql = (id, displayName) => `
INSERT INTO messaging_accounts (id, workspace_id, display_name, transport_type, connection_state, created_at, updated_at)
VALUES ('${id}', 'local', '${displayName}', 'unconfigured', 'not_configured', 1, 1);
INSERT INTO account_capabilities (account_id, updated_at) VALUES ('${id}', 1);
`;
