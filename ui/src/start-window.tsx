// The frame's first render, given the first calls the entry already sent (main.tsx).
import { StrictMode } from 'react';
import { createRoot } from 'react-dom/client';
import { App } from '@/app/App';
import { preloadFirstPages } from '@/app/routes';
import { loadCatalogue } from '@/i18n/catalogue-store';
import { prepareNumberFormat } from '@/i18n/format';
import { whenIdle } from '@/lib/when-idle';
import type { BootstrapSnapshot, SecurityStatus } from '@/lib/commands/types';

export interface FirstCalls {
  status: Promise<SecurityStatus>;
  /** The start-up snapshot, or null when the status says the app is locked. */
  snapshot: Promise<BootstrapSnapshot | null>;
}

export function startWindow({ status, snapshot }: FirstCalls): void {
  // The status names the language, whose catalogue loads before the frame shows the status.
  const firstStatus = status.then((answer) =>
    loadCatalogue(answer.locale).then(
      () => answer,
      () => answer,
    ),
  );
  firstStatus.catch(() => undefined);

  const root = document.getElementById('root');
  if (!root) throw new Error('Lumapost root element is missing');
  createRoot(root).render(
    <StrictMode>
      <App firstStatus={firstStatus} firstSnapshot={snapshot} />
    </StrictMode>,
  );
  // The most visited pages' code loads when the window is first idle, so that it is ready when
  // one is chosen and never holds up the start. The number format, which lists and counters
  // need, is built then too.
  whenIdle(() => {
    preloadFirstPages();
    void firstStatus.then((answer) => prepareNumberFormat(answer.locale)).catch(() => undefined);
  });
}
