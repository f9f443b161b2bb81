import '@mantine/core/styles.css';
import '@mantine/notifications/styles.css';
import { StrictMode } from 'react';
import { createRoot } from 'react-dom/client';
import { App } from '@/app/App';
import { getSecurityStatus } from '@/app/api/get-security-status';
import { preloadFirstPages } from '@/app/routes';
import { loadCatalogue } from '@/i18n/catalogue-store';
import { prepareNumberFormat } from '@/i18n/format';
import { captureLaunchToken } from '@/lib/commands/bridge';

captureLaunchToken();

// The first call leaves before React's first render, without waiting for the frame; the status
// names the language, whose catalogue loads before the frame shows the status.
const firstStatus = getSecurityStatus().then((status) =>
  loadCatalogue(status.locale).then(
    () => status,
    () => status,
  ),
);
firstStatus.catch(() => undefined);

const root = document.getElementById('root');
if (!root) throw new Error('Lumapost root element is missing');
createRoot(root).render(
  <StrictMode>
    <App firstStatus={firstStatus} />
  </StrictMode>,
);
// The most visited pages' code loads when the window is first idle, so that it is ready when
// one is chosen and never holds up the start (WebKit may lack requestIdleCallback).
// The number format, which lists and counters need, is built then too.
(window.requestIdleCallback ?? ((run: () => void) => setTimeout(run, 0)))(() => {
  preloadFirstPages();
  void firstStatus.then((status) => prepareNumberFormat(status.locale)).catch(() => undefined);
});
