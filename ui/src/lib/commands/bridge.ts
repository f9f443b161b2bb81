// How a call reaches the back end. Inside the desktop window the shell injects its bridge before
// the page runs; a page served by the headless mode sends the same calls over HTTP with the
// launch token it was opened with. Without either, no call can succeed.
import { INTERNAL_ERROR_RECORD, fromRejection } from './errors';

export interface Bridge {
  invoke(name: string, args: object, options?: unknown): Promise<unknown>;
}

declare global {
  interface Window {
    __LUMAPOST__?: Bridge;
  }
}

const TOKEN_KEY = 'lumapost.launchToken';

function shellBridge(): Bridge | undefined {
  if (typeof window === 'undefined') return undefined;
  const bridge = window.__LUMAPOST__;
  return bridge && typeof bridge.invoke === 'function' ? bridge : undefined;
}

/** True only inside the desktop window, where the shell's bridge is present. */
export function isInShell(): boolean {
  return shellBridge() !== undefined;
}

/**
 * Moves the headless launch token from the address fragment into session storage, so that
 * reloads keep working and the token does not stay visible in the address bar or history.
 */
export function captureLaunchToken(): void {
  const match = /(?:^#|&)token=([^&]+)/.exec(window.location.hash);
  if (!match) return;
  try {
    window.sessionStorage.setItem(TOKEN_KEY, decodeURIComponent(match[1]));
  } catch {
    // Storage refused (private mode): the token still serves this page load.
    memoryToken = decodeURIComponent(match[1]);
  }
  const { pathname, search } = window.location;
  window.history.replaceState(window.history.state, '', pathname + search);
}

let memoryToken: string | undefined;

function launchToken(): string | undefined {
  try {
    return window.sessionStorage.getItem(TOKEN_KEY) ?? memoryToken;
  } catch {
    return memoryToken;
  }
}

async function readJson(response: Response): Promise<unknown> {
  const text = await response.text();
  try {
    return JSON.parse(text);
  } catch {
    return text;
  }
}

function httpBridge(token: string): Bridge {
  return {
    async invoke(name, args) {
      const response = await fetch(`/invoke/${encodeURIComponent(name)}`, {
        method: 'POST',
        headers: { Authorization: `Bearer ${token}`, 'Content-Type': 'application/json' },
        body: JSON.stringify(args),
        credentials: 'omit',
        cache: 'no-store',
      });
      const body = await readJson(response);
      if (response.ok) return body;
      // 422 carries the command's error record, 400 a dispatch failure text; both reject.
      throw body;
    },
  };
}

/**
 * Fetches a file that the headless back end keeps for this page at `url` (each address answers
 * once, to the launch token) and hands it to the browser as a download named `fileName`.
 * Rejects with an internal AppClientError when there is no token or the file cannot be fetched.
 */
export async function saveBrowserDownload(url: string, fileName: string): Promise<void> {
  const token = typeof window === 'undefined' ? undefined : launchToken();
  // Only the back end's own download addresses, so a reply can never send the token elsewhere.
  if (!token || !url.startsWith('/downloads/')) throw fromRejection(undefined);
  let blob: Blob;
  try {
    const response = await fetch(url, {
      headers: { Authorization: `Bearer ${token}` },
      credentials: 'omit',
      cache: 'no-store',
    });
    if (!response.ok) throw new Error(`download answered ${response.status}`);
    blob = await response.blob();
  } catch {
    throw fromRejection(undefined);
  }
  // A link to the fetched bytes with the download attribute saves them under their own name.
  const href = URL.createObjectURL(blob);
  const link = document.createElement('a');
  link.href = href;
  link.download = fileName;
  link.hidden = true;
  document.body.append(link);
  link.click();
  link.remove();
  // The browser has started its download once the click is handled.
  setTimeout(() => URL.revokeObjectURL(href), 0);
}

const unavailable: Bridge = {
  invoke: () => Promise.reject({ ...INTERNAL_ERROR_RECORD }),
};

export function currentBridge(): Bridge {
  const shell = shellBridge();
  if (shell) return shell;
  const token = typeof window === 'undefined' ? undefined : launchToken();
  return token ? httpBridge(token) : unavailable;
}
