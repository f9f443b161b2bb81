// Opens an address in the user's browser: through the shell's opener inside the desktop window,
// in a new browser context without opener or referrer otherwise.
import { isInShell } from '@/lib/commands/bridge';
import { invokeCommand } from '@/lib/commands/invoke';

/** The maker's fixed addresses offered by the settings page and help menus. */
export const externalLinks = {
  userGuide: 'https://lumapost.app/guide',
  feedback: 'https://lumapost.app/feedback',
  messagingSupport: 'https://wa.me/60000000000',
} as const;

// The desktop's default handler would also run file: or custom-scheme addresses, which can start
// local programs; only web and mail addresses leave the app.
const ALLOWED_SCHEMES = new Set(['https:', 'http:', 'mailto:']);

export async function openExternal(url: string): Promise<void> {
  let parsed: URL;
  try {
    parsed = new URL(url);
  } catch {
    throw new Error('invalid address');
  }
  if (!ALLOWED_SCHEMES.has(parsed.protocol)) throw new Error('unsupported address scheme');
  if (isInShell()) {
    await invokeCommand('plugin:opener|open_url', { url: parsed.href, with: null });
    return;
  }
  window.open(parsed.href, '_blank', 'noopener,noreferrer');
}
