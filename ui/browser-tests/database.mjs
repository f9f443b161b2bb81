// Direct access of the browser tests to the database of a running headless lumapost, through the
// sqlite3 command-line shell: for data that no command creates (jobs in a given state) or that
// would take too long to create one command at a time.
import { spawn } from 'node:child_process';
import { join } from 'node:path';

/** The database file of a server started by `startServer()`. */
export const databaseFile = (server) => join(server.dataDir, 'roaming', 'lumapost.db');

/**
 * Runs `script` against the server's database and resolves with its output, one row a line and
 * columns separated by '|'. The server keeps its own connection open; the busy timeout lets the
 * shell wait for its locks. Scripts hold only literals written by the tests themselves.
 */
export function sql(server, script) {
  return new Promise((resolve, reject) => {
    const child = spawn('sqlite3', ['-bail', '-cmd', '.timeout 10000', databaseFile(server)], {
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
