// Peers that the account tests need besides the harness: a private Secret Service (a session
// bus of its own with an unlocked keyring in a scratch folder, never the user's keyring) and the
// fake Graph server of the test build. Each start returns the environment that lumapost needs to
// reach the peer and a `stop()` that ends what it started and removes its files.
import { execFile, spawn } from 'node:child_process';
import { mkdir, mkdtemp, rm } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { createInterface } from 'node:readline';
import { buildDir } from './harness.mjs';

const START_TIMEOUT_MS = 20_000;
const KEYRING_PASSWORD = 'lumapost-test-keyring';

/** The first stdout line of `child` that matches `pattern`, as its match. */
function firstLine(child, pattern, what) {
  const output = [];
  child.stderr?.on('data', (chunk) => output.push(chunk.toString()));
  return new Promise((resolve, reject) => {
    const timer = setTimeout(() => reject(new Error(`${what} did not start: ${output.join('')}`)), START_TIMEOUT_MS);
    const lines = createInterface({ input: child.stdout });
    lines.on('line', (line) => {
      const match = pattern.exec(line.trim());
      if (match) {
        clearTimeout(timer);
        resolve(match);
      } else output.push(line + '\n');
    });
    // Every line has been read by then; a later rejection of a resolved promise changes nothing.
    lines.once('close', () => {
      clearTimeout(timer);
      reject(new Error(`${what} closed its output: ${output.join('')}`));
    });
  });
}

/** Ends `child` with SIGTERM and waits for it; a process that ignores it is killed. */
async function end(child) {
  if (child.exitCode !== null || child.signalCode !== null) return;
  const exited = new Promise((resolve) => child.once('exit', resolve));
  child.kill('SIGTERM');
  const timer = setTimeout(() => child.kill('SIGKILL'), 5_000);
  await exited;
  clearTimeout(timer);
}

/** Resolves once `name` has an owner on the bus at `address`. */
async function nameOwned(address, name, what) {
  const deadline = Date.now() + START_TIMEOUT_MS;
  const args = ['--session', '--print-reply', '--dest=org.freedesktop.DBus', '/', 'org.freedesktop.DBus.NameHasOwner', `string:${name}`];
  for (;;) {
    const reply = await new Promise((resolve) =>
      execFile('dbus-send', args, { env: { ...process.env, DBUS_SESSION_BUS_ADDRESS: address } }, (_, stdout) => resolve(stdout ?? '')),
    );
    if (/boolean true/.test(reply)) return;
    if (Date.now() > deadline) throw new Error(`${what} did not appear on the bus`);
    await new Promise((resolve) => setTimeout(resolve, 100));
  }
}

/**
 * A session bus with gnome-keyring's Secret Service, unlocked with a fixed test password so it
 * never prompts. Both run in the foreground so that `stop()` ends exactly these two processes.
 */
export async function startSecretService() {
  const scratch = await mkdtemp(join(tmpdir(), 'lumapost-keyring-'));
  const dirs = { XDG_DATA_HOME: join(scratch, 'data'), XDG_RUNTIME_DIR: join(scratch, 'runtime') };
  await Promise.all(Object.values(dirs).map((dir) => mkdir(dir, { mode: 0o700 })));
  const started = [];
  const stop = async () => {
    for (const child of started.reverse()) await end(child);
    await rm(scratch, { recursive: true, force: true });
  };
  try {
    const bus = spawn(
      'dbus-daemon',
      ['--session', '--nofork', '--nopidfile', `--address=unix:path=${join(scratch, 'bus')}`, '--print-address=1'],
      { stdio: ['ignore', 'pipe', 'ignore'] },
    );
    started.push(bus);
    const [address] = await firstLine(bus, /^unix:\S+$/, 'dbus-daemon');
    const env = { DBUS_SESSION_BUS_ADDRESS: address };
    const keyring = spawn('gnome-keyring-daemon', ['--foreground', '--unlock', '--components=secrets'], {
      env: { ...process.env, ...dirs, ...env },
      stdio: ['pipe', 'ignore', 'ignore'],
    });
    started.push(keyring);
    keyring.stdin.end(KEYRING_PASSWORD);
    await nameOwned(address, 'org.freedesktop.secrets', 'gnome-keyring-daemon');
    return { env, stop };
  } catch (error) {
    await stop();
    throw error;
  }
}

/**
 * The test build's fake Graph server (tests/tools/fake_graph_main.cpp): every business account
 * lists the phone numbers 110000000001 to 110000000003, and a token beginning with "rejected"
 * is refused with Graph's authentication error.
 */
export async function startFakeGraph() {
  const server = spawn(join(buildDir(), 'tests', 'fake_graph'), [], {
    stdio: ['ignore', 'pipe', 'pipe'],
    env: { ...process.env, ASAN_OPTIONS: 'detect_leaks=0' },
  });
  try {
    const [, endpoint, ca] = await firstLine(server, /^Fake Graph listening on (\S+) ca=(\S+)$/, 'fake_graph');
    return {
      env: { LUMAPOST_TEST_GRAPH_ENDPOINT: endpoint, LUMAPOST_TEST_GRAPH_CA: ca },
      stop: () => end(server),
    };
  } catch (error) {
    await end(server);
    throw error;
  }
}
