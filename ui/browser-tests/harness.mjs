// Helpers of the browser tests: a headless lumapost on a temporary data folder, Debian's Chromium
// driven by playwright-core, direct command calls with the launch token, and catalogue texts.
import assert from 'node:assert/strict';
import { spawn } from 'node:child_process';
import { existsSync } from 'node:fs';
import { mkdtemp, readdir, readFile, rm } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { createInterface } from 'node:readline';
import { chromium } from 'playwright-core';

export const CHROMIUM = '/usr/bin/chromium';
const CHROMIUM_FLAGS = [
  '--headless',
  '--no-sandbox',
  '--disable-gpu',
  '--disable-quic',
  '--no-first-run',
  '--disable-background-networking',
  '--disable-component-update',
  '--disable-sync',
];
const LISTENING = /^Lumapost listening on (http:\/\/127\.0\.0\.1:(\d+)\/)#token=([0-9A-Za-z]+)$/;
const START_TIMEOUT_MS = 20_000;
const CLOSE_TIMEOUT_MS = 10_000;
const STEP_TIMEOUT_MS = 10_000;

function withTimeout(promise, ms, message) {
  let timer;
  const late = new Promise((_, reject) => (timer = setTimeout(() => reject(new Error(message)), ms)));
  return Promise.race([promise, late]).finally(() => clearTimeout(timer));
}

/** The build folder the runner hands over; screenshots are kept there. */
export const buildDir = () => process.env.LUMAPOST_BUILD ?? '../build/debug';

/**
 * Starts `lumapost --headless` on a fresh data folder and resolves once it prints its address.
 * `stop()` ends it with SIGTERM, waits for the exit and removes the folder.
 */
export async function startServer() {
  const dataDir = await mkdtemp(join(tmpdir(), 'lumapost-browser-'));
  const binary = join(buildDir(), 'lumapost');
  const child = spawn(binary, ['--headless', '--data-dir', dataDir, '--port', '0'], {
    stdio: ['ignore', 'pipe', 'pipe'],
    // Process-lifetime allocations of the libraries would read as leaks at exit.
    env: { ...process.env, ASAN_OPTIONS: 'detect_leaks=0' },
  });
  const output = [];
  child.stderr.on('data', (chunk) => output.push(chunk.toString()));
  const exited = new Promise((resolve) => child.once('exit', (code, signal) => resolve({ code, signal })));

  const address = await new Promise((resolve, reject) => {
    const timer = setTimeout(() => reject(new Error(`lumapost did not start: ${output.join('')}`)), START_TIMEOUT_MS);
    createInterface({ input: child.stdout }).on('line', (line) => {
      const match = LISTENING.exec(line.trim());
      if (match) {
        clearTimeout(timer);
        resolve({ origin: match[1].replace(/\/$/, ''), url: `${match[1]}#token=${match[3]}`, token: match[3] });
      } else output.push(line + '\n');
    });
    exited.then(({ code }) => {
      clearTimeout(timer);
      reject(new Error(`lumapost exited with ${code} before listening: ${output.join('')}`));
    });
  }).catch(async (error) => {
    child.kill('SIGKILL');
    await rm(dataDir, { recursive: true, force: true });
    throw error;
  });

  const stop = async () => {
    if (child.exitCode === null && child.signalCode === null) child.kill('SIGTERM');
    const status = await withTimeout(exited, CLOSE_TIMEOUT_MS, 'lumapost did not end on SIGTERM')
      .catch((error) => {
        child.kill('SIGKILL');
        throw error;
      })
      .finally(() => rm(dataDir, { recursive: true, force: true }));
    assert.equal(status.code, 0, `lumapost ended with ${status.code ?? status.signal}: ${output.join('')}`);
    return status;
  };
  return { ...address, dataDir, stop };
}

/** Calls one command over HTTP as the page does; resolves with the reply or rejects with it. */
export async function invoke(server, name, args = {}) {
  const response = await fetch(`${server.origin}/invoke/${encodeURIComponent(name)}`, {
    method: 'POST',
    headers: { Authorization: `Bearer ${server.token}`, 'Content-Type': 'application/json', Origin: server.origin },
    body: JSON.stringify(args),
  });
  const text = await response.text();
  let body;
  try {
    body = JSON.parse(text);
  } catch {
    body = text;
  }
  if (!response.ok) throw Object.assign(new Error(`${name} failed: ${text}`), { status: response.status, body });
  return body;
}

/** Chromium with a fresh profile folder (and an IANA time zone, if given); `close()` ends it and removes the profile. */
export async function launchBrowser({ width = 1280, height = 800, timezoneId } = {}) {
  const profile = await mkdtemp(join(tmpdir(), 'lumapost-chromium-'));
  const context = await chromium.launchPersistentContext(profile, {
    executablePath: CHROMIUM,
    headless: true,
    args: CHROMIUM_FLAGS,
    viewport: { width, height },
    locale: 'en-GB',
    // The browser's own zone by default; a test of local wall-clock times names one.
    ...(timezoneId ? { timezoneId } : {}),
  });
  const close = async () => {
    try {
      await withTimeout(context.close(), CLOSE_TIMEOUT_MS, 'chromium did not close');
    } finally {
      await rm(profile, { recursive: true, force: true });
    }
  };
  return { context, close };
}

/**
 * A server and a browser for one test file. `open()` loads the page at the launch address;
 * `close()` ends both, the browser first.
 */
export async function startApp(options) {
  const server = await startServer();
  let browser;
  try {
    browser = await launchBrowser(options);
  } catch (error) {
    await server.stop();
    throw error;
  }
  const page = browser.context.pages()[0] ?? (await browser.context.newPage());
  // Each step waits for what the user would see; a few seconds is ample on a loaded machine.
  page.setDefaultTimeout(STEP_TIMEOUT_MS);
  return {
    server,
    page,
    open: () => page.goto(server.url),
    invoke: (name, args) => invoke(server, name, args),
    close: async () => {
      try {
        await browser.close();
      } finally {
        await server.stop();
      }
    },
  };
}

const catalogues = new Map();

/** The files a locale's catalogue is merged from: the shared ones and each page's own. */
async function catalogueFiles(locale) {
  const shared = new URL(`../src/i18n/catalogues/${locale}/`, import.meta.url);
  const pages = new URL('../src/pages/', import.meta.url);
  const files = (await readdir(shared)).map((name) => new URL(name, shared));
  for (const page of await readdir(pages)) {
    const file = new URL(`${page}/messages/${locale}.ts`, pages);
    if (existsSync(file)) files.push(file);
  }
  return files;
}

/** The text of `key` in a UI catalogue (en, zh-CN, ms-MY), read from the catalogue's sources. */
export async function text(locale, key) {
  if (!catalogues.has(locale)) {
    const entries = new Map();
    for (const file of await catalogueFiles(locale)) {
      const source = await readFile(file, 'utf8');
      for (const m of source.matchAll(/^\s*'([^']+)':\s*("(?:[^"\\]|\\.)*"),?\s*$/gm)) entries.set(m[1], JSON.parse(m[2]));
    }
    catalogues.set(locale, entries);
  }
  const value = catalogues.get(locale).get(key);
  if (value === undefined) throw new Error(`no text ${key} in the ${locale} catalogue`);
  return value;
}

/** Follows the English sidebar entry `navKey` (a catalogue key such as 'nav.contacts'). */
export async function openPage(page, navKey) {
  await page.getByRole('navigation', { name: await text('en', 'nav.primaryNavigation') })
    .getByRole('button', { name: await text('en', navKey), exact: true })
    .click();
}

/** Records the arguments of each request the page sends to `command`, until `stop()`. */
export function recordRequests(page, command) {
  const seen = [];
  const on = (request) => {
    if (new URL(request.url()).pathname === `/invoke/${command}`) seen.push(request.postDataJSON());
  };
  page.on('request', on);
  return { seen, stop: () => page.off('request', on) };
}
