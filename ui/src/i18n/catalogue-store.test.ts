import { describe, expect, it, vi } from 'vitest';

// A store as the window starts it: the tests' setup has made every catalogue available in the
// shared one, so each case takes a fresh module.
const freshStore = async () => {
  vi.resetModules();
  return import('./catalogue-store');
};

describe('catalogue store', () => {
  it('reads a language as English until its catalogue has loaded, then in that language', async () => {
    const store = await freshStore();
    expect(store.isCatalogueLoaded('ms-MY')).toBe(false);
    expect(store.translate('ms-MY', 'nav.contacts')).toBe('Contacts');
    await store.loadCatalogue('ms-MY');
    expect(store.isCatalogueLoaded('ms-MY')).toBe(true);
    expect(store.translate('ms-MY', 'nav.contacts')).toBe('Kenalan');
    expect(store.isCatalogueLoaded('zh-CN')).toBe(false);
  });

  it.each(['en', 'fr', ''])('treats %j as loaded at once, reading English', async (locale) => {
    const store = await freshStore();
    expect(store.isCatalogueLoaded(locale)).toBe(true);
    await expect(store.loadCatalogue(locale)).resolves.toBeUndefined();
    expect(store.translate(locale, 'nav.contacts')).toBe('Contacts');
  });

  it('shares one load between callers that ask at the same time', async () => {
    const store = await freshStore();
    const first = store.loadCatalogue('zh-CN');
    expect(store.loadCatalogue('zh-CN')).toBe(first);
    await first;
    expect(store.translate('zh-CN', 'nav.contacts')).not.toBe('Contacts');
  });
});
