// The desktop window's part of the launch benchmark: the real lumapost window (GTK and WebKitGTK)
// under a virtual display and a private session bus, timed from the process's start to the page's
// mark for its first contact row, which a benchmark build prints when asked
// (LUMAPOST_TEST_PRINT_PAGE_MARKS=1). Contacts is opened as a user would, by a click on its
// sidebar entry (xdotool), repeated until the page takes it: a click before the frame has drawn
// lands on nothing.
//
// `desktopLaunches()` runs outside the display: it starts this file again inside `xvfb-run` and
// `dbus-run-session`, where `inner()` does the launches and prints what it measured as JSON.
import { execFile, spawn } from 'node:child_process';
import { cp, mkdtemp, rm } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { createInterface } from 'node:readline';
import { fileURLToPath } from 'node:url';
import { promisify } from 'node:util';

const run = promisify(execFile);
const TOOLS = ['xvfb-run', 'Xvfb', 'xauth', 'dbus-run-session', 'xdotool'];
const MARK = 'lumapost:first-contact-row';
const LAUNCH_TIMEOUT_MS = 30_000;
const CLICK_EVERY_MS = 20;
const RESULT = 'desktop-launch result ';

const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

/** Why the desktop window cannot be timed here, or null when it can. */
export async function desktopUnavailable() {
  for (const tool of TOOLS) {
    try {
      await run('sh', ['-c', `command -v ${tool}`]);
    } catch {
      return `${tool} is not installed (scripts/install-deps installs it)`;
    }
  }
  return null;
}

/**
 * Times `runs` first launches, each on a fresh profile (home, XDG folders and a copy of the
 * data folder `dataDir`), and the second launch of each on the same profile. `click` is the
 * sidebar entry's centre in the 1440x900 window. Resolves with { first, second }, each a list of
 * { total, window, navigation }: ms from the spawn to the mark's line, to the window's mapping,
 * and the mark's own time from the page's navigation start.
 */
export async function desktopLaunches({ binary, dataDir, click, runs }) {
  const args = JSON.stringify({ binary, dataDir, click, runs });
  const child = spawn(
    'xvfb-run',
    ['-a', '-s', '-screen 0 1600x1000x24', 'dbus-run-session', '--', process.execPath, fileURLToPath(import.meta.url), args],
    { stdio: ['ignore', 'pipe', 'pipe'] },
  );
  const lines = [];
  const errors = [];
  child.stderr.on('data', (chunk) => errors.push(chunk.toString()));
  createInterface({ input: child.stdout }).on('line', (line) => lines.push(line));
  const code = await new Promise((resolve) => child.once('close', resolve));
  const result = lines.find((line) => line.startsWith(RESULT));
  if (!result) throw new Error(`the desktop runs ended with ${code}: ${errors.join('').trim().split('\n').slice(-5).join(' | ')}`);
  return JSON.parse(result.slice(RESULT.length));
}

// Polls for the visible main window; resolves with its id, or null once `stop()` says so.
async function windowId(stopped) {
  while (!stopped()) {
    try {
      const { stdout } = await run('xdotool', ['search', '--onlyvisible', '--name', '^Lumapost$']);
      const id = stdout.trim().split('\n')[0];
      if (id) return id;
    } catch {
      // not mapped yet
    }
    await sleep(CLICK_EVERY_MS);
  }
  return null;
}

async function launch({ binary, dataDir, profile, click }) {
  const started = performance.now();
  const child = spawn(binary, ['--data-dir', dataDir], {
    stdio: ['ignore', 'pipe', 'pipe'],
    env: {
      ...process.env,
      HOME: profile,
      XDG_CONFIG_HOME: join(profile, '.config'),
      XDG_CACHE_HOME: join(profile, '.cache'),
      XDG_DATA_HOME: join(profile, '.local/share'),
      XDG_STATE_HOME: join(profile, '.local/state'),
      LUMAPOST_TEST_PRINT_PAGE_MARKS: '1',
      NO_AT_BRIDGE: '1',
      ASAN_OPTIONS: 'detect_leaks=0',
    },
  });
  const output = [];
  child.stderr.on('data', (chunk) => output.push(chunk.toString()));
  const exited = new Promise((resolve) => child.once('exit', resolve));
  let done = false;
  const marked = new Promise((resolve, reject) => {
    const timer = setTimeout(() => reject(new Error(`no first contact row within ${LAUNCH_TIMEOUT_MS} ms: ${output.join('')}`)), LAUNCH_TIMEOUT_MS);
    createInterface({ input: child.stdout }).on('line', (line) => {
      const match = /^Lumapost page mark (\S+) (\d+)$/.exec(line.trim());
      if (match?.[1] !== MARK) return;
      clearTimeout(timer);
      resolve({ total: performance.now() - started, navigation: Number(match[2]) });
    });
    exited.then((code) => {
      clearTimeout(timer);
      reject(new Error(`lumapost ended with ${code} before its first contact row: ${output.join('')}`));
    });
  }).finally(() => (done = true));
  marked.catch(() => undefined);

  const clicking = (async () => {
    const id = await windowId(() => done);
    const window = performance.now() - started;
    while (id && !done) {
      await run('xdotool', ['mousemove', '--window', id, String(click.x), String(click.y), 'click', '1']).catch(() => undefined);
      await sleep(CLICK_EVERY_MS);
    }
    return window;
  })();

  try {
    const { total, navigation } = await marked;
    return { total, navigation, window: await clicking };
  } finally {
    done = true;
    await clicking.catch(() => undefined);
    if (child.exitCode === null && child.signalCode === null) child.kill('SIGTERM');
    await exited;
  }
}

// Inside the display and the bus.
async function inner({ binary, dataDir, click, runs }) {
  const first = [];
  const second = [];
  for (let i = 0; i < runs; i += 1) {
    const scratch = await mkdtemp(join(tmpdir(), 'lumapost-desktop-'));
    try {
      const data = join(scratch, 'data');
      await cp(dataDir, data, { recursive: true });
      const profile = join(scratch, 'home');
      first.push(await launch({ binary, dataDir: data, profile, click }));
      second.push(await launch({ binary, dataDir: data, profile, click }));
    } finally {
      // WebKit's own processes may still be writing their caches for a moment after the exit.
      await rm(scratch, { recursive: true, force: true, maxRetries: 10, retryDelay: 100 });
    }
  }
  console.log(RESULT + JSON.stringify({ first, second }));
}

if (process.argv[1] === fileURLToPath(import.meta.url)) {
  await inner(JSON.parse(process.argv[2]));
}
