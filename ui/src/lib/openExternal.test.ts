import { afterEach, describe, expect, it, vi } from 'vitest';
import { openExternal } from './openExternal';
import { installFakeBridge } from '@/test/fakeBridge';

describe('openExternal', () => {
  afterEach(() => vi.restoreAllMocks());

  it('asks the shell opener inside the desktop window', async () => {
    const fake = installFakeBridge({ 'plugin:opener|open_url': null });
    await openExternal('https://example.com/guide');
    expect(fake.calls).toEqual([{ name: 'plugin:opener|open_url', args: { url: 'https://example.com/guide', with: null } }]);
  });

  it('opens a new tab without opener or referrer outside the shell', async () => {
    const open = vi.spyOn(window, 'open').mockReturnValue(null);
    await openExternal('https://example.com/');
    expect(open).toHaveBeenCalledWith('https://example.com/', '_blank', 'noopener,noreferrer');
  });

  it.each(['file:///etc/passwd', 'javascript:alert(1)', 'not a url'])('refuses %s', async (url) => {
    const fake = installFakeBridge({ 'plugin:opener|open_url': null });
    await expect(openExternal(url)).rejects.toThrow();
    expect(fake.calls).toHaveLength(0);
  });
});
