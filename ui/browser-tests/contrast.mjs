// axe's color-contrast rule in a real browser (jsdom cannot compute colours).
import { readFile } from 'node:fs/promises';
import { createRequire } from 'node:module';

const AXE = createRequire(import.meta.url).resolve('axe-core/axe.min.js');

/** The color-contrast failures on the page as shown now, one line per node. */
export async function contrastFailures(page) {
  // Evaluated through the debugging channel: the page's own rules allow no inline script.
  if (!(await page.evaluate(() => 'axe' in window))) await page.evaluate(await readFile(AXE, 'utf8'));
  const violations = await page.evaluate(async () => {
    const result = await window.axe.run(document, { runOnly: ['color-contrast'], resultTypes: ['violations'] });
    return result.violations.flatMap((v) => v.nodes.map((n) => `${n.target.join(' ')}: ${n.failureSummary.split('\n').at(-1)}`));
  });
  return violations;
}
