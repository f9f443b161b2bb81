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
//   keystroke: with 100 rows shown, each key typed into the search box, from the key event to the
//     frame after it (in the page), and Chromium's event timing where it reports the key.
//
// Run by `make bench` against the benchmark build: LUMAPOST_BUILD=build/bench node launch.bench.mjs
import { seedContactsSql, sql } from './database.mjs';
import { launchBrowser, openPage, startServer, text } from './harness.mjs';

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

async function main() {
  const server = await startServer();
  try {
    await sql(server, SEED);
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
  } finally {
    await server.stop();
  }
}

await main();
