// The tests every page passes, run by each page's own test file: it loads, it shows its error
// state when its back end fails, and it has no accessibility violations once loaded.
import { screen } from '@testing-library/react';
import { describe, expect, it } from 'vitest';
import { axeViolations } from './axe';

interface PageSuiteBase {
  /** Installs a back end that answers every read of the page. */
  install: () => void;
  /** Installs a back end whose read of the page's own data fails. */
  installFailing: () => void;
  /** The heading the loaded page shows. */
  heading: string;
  /** A text of the loaded page, proving its data arrived. */
  loadedText: string | RegExp;
  /** The text of the alert the failing back end leads to; after `failingStep` when one is given. */
  errorText: string | RegExp;
  /** What the user does to meet the failure, for pages that read nothing on their own. */
  failingStep?: () => Promise<void>;
}

interface RendersPage {
  /** Renders the page; the suite then waits for its level-1 `heading`. */
  render: () => void;
  open?: never;
}

interface OpensPage {
  /** Renders the page (or the frame) and goes to the page, where that takes more than a render. */
  open: () => Promise<void>;
  render?: never;
}

export type PageSuite = PageSuiteBase & (RendersPage | OpensPage);

async function openPage(page: PageSuite) {
  if (page.open) return page.open();
  page.render();
  await screen.findByRole('heading', { level: 1, name: page.heading });
}

export function runPageSuite(name: string, page: PageSuite) {
  describe(`${name}: the shared page suite`, () => {
    it('loads with its heading and data', async () => {
      page.install();
      await openPage(page);
      expect(screen.getByRole('heading', { name: page.heading })).toBeInTheDocument();
      expect((await screen.findAllByText(page.loadedText)).length).toBeGreaterThan(0);
    });

    it('shows its error state when the back end fails', async () => {
      page.installFailing();
      await openPage(page);
      await page.failingStep?.();
      const alerts = await screen.findAllByRole('alert');
      expect(alerts.map((a) => a.textContent).join(' ')).toMatch(page.errorText);
    });

    it('passes axe once loaded', async () => {
      page.install();
      await openPage(page);
      await screen.findAllByText(page.loadedText);
      expect(await axeViolations(document.body)).toEqual([]);
    });
  });
}
