import { describe, expect, it } from 'vitest';
import { messageCatalogues, translate } from './messageCatalogues';

const placeholders = (text: string) =>
  [...text.replace(/\{\{[^}]*\}\}/g, '').matchAll(/\{([A-Za-z0-9_]+)\}/g)].map((m) => m[1]).sort();

const locales = Object.keys(messageCatalogues) as Array<keyof typeof messageCatalogues>;
const englishKeys = Object.keys(messageCatalogues.en).sort();

describe('message catalogues', () => {
  it('offer exactly en, zh-CN and ms-MY', () => {
    expect(locales).toEqual(['en', 'zh-CN', 'ms-MY']);
  });

  it.each(locales)('%s holds the same keys as en', (locale) => {
    expect(Object.keys(messageCatalogues[locale]).sort()).toEqual(englishKeys);
  });

  it.each(locales)('%s has no empty text and only dotted camelCase keys', (locale) => {
    for (const [key, text] of Object.entries(messageCatalogues[locale])) {
      expect(key).toMatch(/^[a-z][A-Za-z0-9]*(\.[A-Za-z][A-Za-z0-9_]*){1,3}$/);
      expect(text.trim(), key).not.toBe('');
      expect(text, key).not.toMatch(/<[a-z/]/i);
    }
  });

  it('uses the same placeholders for a key in every locale', () => {
    for (const key of englishKeys) {
      const expected = placeholders(messageCatalogues.en[key as keyof typeof messageCatalogues.en]);
      for (const locale of locales) {
        expect(placeholders((messageCatalogues[locale] as Record<string, string>)[key]), `${locale} ${key}`).toEqual(expected);
      }
    }
  });

  it('holds the seventeen error message keys and the title', () => {
    const errorKeys = englishKeys.filter((k) => k.startsWith('errors.'));
    expect(errorKeys).toHaveLength(18);
    expect(errorKeys).toContain('errors.title');
  });

  it.each([
    ['ms-MY', 'common.retry', 'Cuba lagi'],
    ['zh-CN', 'common.retry', '重试'],
    ['en', 'errors.validation', 'Please review the highlighted information.'],
    ['fr', 'common.retry', 'Retry'],
    ['en', 'no.such.key', undefined],
    ['zh-CN', 'no.such.key', undefined],
  ])('translate(%s, %s)', (locale, key, text) => {
    expect(translate(locale, key)).toBe(text);
  });
});
