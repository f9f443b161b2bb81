// Benchmark, not a test: how fast the headless UI comes up and how fast the contacts search
// answers a key. Prints figures only; nothing here asserts a time.
//
//   launch -> first contact row: a fresh browser profile (nothing cached) loads the launch address,
//     opens Contacts and waits for the first row; then the launch address is loaded again (cache
//     warm). The page has dropped the token from its address by then, so that second load is a
//     jump within the same document: the page is not loaded again and its rows are already shown.
//   What of the cold figure is the browser's own: a fresh profile's first load of a trivial file
//     from the same server; in a browser that has already loaded the page, the page loaded anew
//     with its cache emptied (cold cache, browser started) and with its cache kept (reloaded);
//     and, for the cold load, when in the page its frame script arrived, its first paint came, the
//     list's answer arrived and Contacts was clicked (from the page's own timings), and the time
//     from that click to the first row seen.
//   desktop window: the real window under a virtual display, from the process's start to its first
//     contact row, on a fresh profile (first launch) and again on the same profile (second launch,
//     WebKit's caches kept); and where that time went: the window's mapping, and the page's own
//     share from its navigation start (browser-tests/desktop-launch.mjs).
//   keystroke: with 100 rows shown, each key typed into the search box, from the key event to the
//     frame after it (in the page), and Chromium's event timing where it reports the key.
//
// Run by `make bench` against the benchmark build: LUMAPOST_BUILD=build/bench node launch.bench.mjs
import { mkdir, mkdtemp, rm } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { seedContactsSql, sql } from './database.mjs';
import { desktopLaunches, desktopUnavailable } from './desktop-launch.mjs';
import { buildDir, launchBrowser, openPage, startServer, text } from './harness.mjs';

const COUNT = 1_200;
const RUNS = 3;
const TYPED = 'Grace Tan';

// 1,200 contacts written straight into the database, as a shop's list after an import.
const SEED = seedContactsSql(COUNT, ['Aisyah', 'Budi', 'Chen', 'Devi', 'Farid', 'Grace', 'Hafiz', 'Indra', 'Jia', 'Kumar']);

const FIRST_ROW = 'tbody tr td:nth-child(2) p';

const percentile = (values, p) => {
  if (values.length === 0) return NaN;
  const sorted = [...values].sort((a, b) => a - b);
  return sorted[Math.min(sorted.length - 1, Math.ceil((p / 100) * sorted.length) - 1)];
};
const ms = (v) => `${Math.round(v)} ms`;

/** The smallest file the page names, loaded as a document: the floor of a first navigation. */
async function trivialFile(server) {
  const html = await (await fetch(server.origin)).text();
  const sized = [];
  for (const [, path] of html.matchAll(/(?:href|src)="(\/assets\/[^"]+)"/g)) {
    sized.push({ path, size: (await (await fetch(server.origin + path)).arrayBuffer()).byteLength });
  }
  const smallest = sized.sort((a, b) => a.size - b.size)[0];
  return { url: server.origin + smallest.path, size: smallest.size };
}

/** Milliseconds after the navigation's start: the frame script's arrival, first paint, the list's answer, the click. */
function pageMilestones() {
  const ended = (part) => performance.getEntriesByType('resource').find((r) => r.name.includes(part))?.responseEnd ?? NaN;
  const paint = performance.getEntriesByType('paint').find((p) => p.name === 'first-contentful-paint');
  return {
    script: ended('/assets/start-window-'),
    paint: paint?.startTime ?? NaN,
    list: ended('/invoke/list_contacts'),
    click: window.__clicked ?? NaN,
    now: performance.now(),
  };
}

// The time of the page's first click (the one on Contacts), for the milestones above.
function noteFirstClick() {
  document.addEventListener('click', (event) => (window.__clicked ??= event.timeStamp), { capture: true, once: true });
}

async function timeToFirstRow(page, url) {
  const started = Date.now();
  await page.goto(url);
  await openPage(page, 'nav.contacts');
  await page.locator(FIRST_ROW).first().waitFor();
  return Date.now() - started;
}

// Records, in the page, each keydown's time to the frame after it and the event-timing entries.
function watchKeys() {
  window.__keys = [];
  window.__events = [];
  document.addEventListener(
    'keydown',
    (event) => {
      const start = event.timeStamp;
      requestAnimationFrame(() => setTimeout(() => window.__keys.push(performance.now() - start), 0));
    },
    true,
  );
  new PerformanceObserver((list) => {
    for (const entry of list.getEntries()) if (entry.name === 'keydown') window.__events.push(entry.duration);
  }).observe({ type: 'event', durationThreshold: 16, buffered: false });
}

/** The centre of the sidebar's Contacts entry, where a click in a window of the same size lands. */
async function contactsEntry(page) {
  const box = await page
    .getByRole('navigation', { name: await text('en', 'nav.primaryNavigation') })
    .getByRole('button', { name: await text('en', 'nav.contacts'), exact: true })
    .boundingBox();
  return { x: Math.round(box.x + box.width / 2), y: Math.round(box.y + box.height / 2) };
}

/** The desktop window's lines: timed launches on a copy of the seeded data folder, or why not. */
async function desktopLines(server, click) {
  const unavailable = await desktopUnavailable();
  if (unavailable) return [`desktop window, process start -> first contact row: skipped, ${unavailable}`];
  const copy = await mkdtemp(join(tmpdir(), 'lumapost-desktop-data-'));
  try {
    await mkdir(join(copy, 'roaming'));
    // A consistent copy of the running server's database, the way the desktop finds its own.
    await sql(server, `VACUUM INTO '${join(copy, 'roaming', 'lumapost.db')}';`);
    const { first, second } = await desktopLaunches({ binary: join(buildDir(), 'lumapost'), dataDir: copy, click, runs: RUNS });
    const parts = (runs) =>
      `window mapped ${runs.map((r) => ms(r.window)).join(', ')}; ` +
      `navigation start -> first row (in the page) ${runs.map((r) => ms(r.navigation)).join(', ')}`;
    return [
      `desktop window, process start -> first contact row, ${COUNT} contacts (first launch, fresh profile): ${first.map((r) => ms(r.total)).join(', ')}`,
      `desktop window, process start -> first contact row, ${COUNT} contacts (second launch, same profile): ${second.map((r) => ms(r.total)).join(', ')}`,
      `  first launch: ${parts(first)}`,
      `  second launch: ${parts(second)}`,
    ];
  } catch (error) {
    return [`desktop window, process start -> first contact row: failed, ${error.message}`];
  } finally {
    await rm(copy, { recursive: true, force: true });
  }
}

async function main() {
  const server = await startServer();
  try {
    await sql(server, SEED);
    let click;
    const cold = [];
    const warm = [];
    const milestones = [];
    const started = [];
    const reloaded = [];
    for (let run = 0; run < RUNS; run += 1) {
      const browser = await launchBrowser({ width: 1440, height: 900 });
      try {
        const page = browser.context.pages()[0] ?? (await browser.context.newPage());
        await page.addInitScript(noteFirstClick);
        cold.push(await timeToFirstRow(page, server.url));
        click ??= await contactsEntry(page);
        milestones.push(await page.evaluate(pageMilestones));
        warm.push(await timeToFirstRow(page, server.url));
        // Leaving the page first makes the next load a real one.
        const cdp = await browser.context.newCDPSession(page);
        await page.goto('about:blank');
        await cdp.send('Network.clearBrowserCache');
        started.push(await timeToFirstRow(page, server.url));
        await page.goto('about:blank');
        reloaded.push(await timeToFirstRow(page, server.url));
      } finally {
        await browser.close();
      }
    }
    const floor = [];
    const trivial = await trivialFile(server);
    for (let run = 0; run < RUNS; run += 1) {
      const browser = await launchBrowser({ width: 1440, height: 900 });
      try {
        const page = browser.context.pages()[0] ?? (await browser.context.newPage());
        const begun = Date.now();
        await page.goto(trivial.url);
        floor.push(Date.now() - begun);
      } finally {
        await browser.close();
      }
    }
    console.log(`launch -> first contact row, ${COUNT} contacts (cold cache): ${cold.map(ms).join(', ')}`);
    console.log(`launch -> first contact row, ${COUNT} contacts (warm cache): ${warm.map(ms).join(', ')}`);
    console.log(
      `  cold, in the page after navigation start: frame script arrived ${milestones.map((m) => ms(m.script)).join(', ')}; ` +
        `first paint ${milestones.map((m) => ms(m.paint)).join(', ')}; list answered ${milestones.map((m) => ms(m.list)).join(', ')}; ` +
        `Contacts clicked ${milestones.map((m) => ms(m.click)).join(', ')}`,
    );
    console.log(`  cold, Contacts clicked -> first row seen: ${milestones.map((m) => ms(m.now - m.click)).join(', ')}`);
    console.log(`  cold cache, browser already started: ${started.map(ms).join(', ')}`);
    console.log(`  warm cache, page reloaded: ${reloaded.map(ms).join(', ')}`);
    console.log(`  floor: fresh profile, first load of a ${trivial.size}-byte file from the same server: ${floor.map(ms).join(', ')}`);

    const browser = await launchBrowser({ width: 1440, height: 900 });
    try {
      const page = browser.context.pages()[0] ?? (await browser.context.newPage());
      await timeToFirstRow(page, server.url);
      await page.getByRole('combobox', { name: await text('en', 'contacts.pageSize'), exact: true }).click();
      await page.getByRole('option', { name: '100', exact: true }).click();
      await page.locator(FIRST_ROW).nth(99).waitFor();
      await page.evaluate(watchKeys);
      const search = page.getByRole('searchbox', { name: await text('en', 'contacts.searchLabel') });
      for (let round = 0; round < RUNS; round += 1) {
        await search.fill('');
        await page.locator(FIRST_ROW).nth(99).waitFor();
        await search.pressSequentially(TYPED, { delay: 80 });
        await page.waitForTimeout(400);
      }
      const keys = await page.evaluate(() => window.__keys);
      const events = await page.evaluate(() => window.__events);
      console.log(
        `keystroke with 100 rows shown, ${keys.length} keys: key -> next frame p50 ${ms(percentile(keys, 50))}, ` +
          `p95 ${ms(percentile(keys, 95))}, max ${ms(Math.max(...keys))}`,
      );
      console.log(
        `  event timing: ${events.length} of ${keys.length} keys over 16 ms` +
          (events.length ? `, p95 of those ${ms(percentile(events, 95))}, max ${ms(Math.max(...events))}` : ''),
      );
    } finally {
      await browser.close();
    }
    for (const line of await desktopLines(server, click)) console.log(line);
  } finally {
    await server.stop();
  }
}

await main();
