import '@testing-library/jest-dom/vitest';
import { cleanup, configure } from '@testing-library/react';
import { afterEach } from 'vitest';
import { setViewport } from './fixtures';
// Every language at hand from the start, as the tests render any of them without waiting.
import '@/i18n/messageCatalogues';

// The whole-frame tests wait on lazy pages; the default one-second wait fails on a busy machine.
configure({ asyncUtilTimeout: 10000 });

// jsdom lacks the layout and media APIs Mantine reads: a wide window in a light scheme.
setViewport(1280);
class NoResizeObserver {
  observe() {}
  unobserve() {}
  disconnect() {}
}
window.ResizeObserver ??= NoResizeObserver as unknown as typeof ResizeObserver;
window.HTMLElement.prototype.scrollIntoView ??= () => {};
// jsdom's own scrollTo only reports that it is not implemented.
window.scrollTo = () => {};

afterEach(() => {
  cleanup();
  delete window.__LUMAPOST__;
  window.sessionStorage.clear();
});
