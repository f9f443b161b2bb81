import { describe, expect, it } from 'vitest';
import { interpolate, makePluralKey } from './format';
import { messageCatalogues, translate } from './messageCatalogues';

const locales = Object.keys(messageCatalogues) as Array<keyof typeof messageCatalogues>;
// A counted text: an "other" form with a {count} (a key such as jobs.type.other is a plain name).
const pluralBases = (locale: keyof typeof messageCatalogues) =>
  Object.entries(messageCatalogues[locale])
    .filter(([key, text]) => key.endsWith('.other') && text.includes('{count}'))
    .map(([key]) => key.slice(0, -'.other'.length));

/** The text of `base` for `count` as the pages show it. */
function formFor(locale: string, base: string, count: number) {
  const key = makePluralKey(locale, (k) => translate(locale, k) !== undefined)(base, count);
  return interpolate(translate(locale, key) ?? key, { count, fileName: 'contacts.csv' });
}

describe('plural forms', () => {
  it.each(locales)('%s has a text for every plural category its rules can choose', (locale) => {
    const categories = new Intl.PluralRules(locale).resolvedOptions().pluralCategories;
    const bases = pluralBases(locale);
    expect(bases.length).toBeGreaterThan(0);
    for (const base of bases)
      for (const category of categories) expect(translate(locale, `${base}.${category}`), `${base}.${category}`).toBeDefined();
  });

  it.each([
    ['en', 'contacts.bulkDone', 1, '1 contact updated.'],
    ['en', 'contacts.bulkDone', 0, '0 contacts updated.'],
    ['en', 'contacts.bulkDone', 2, '2 contacts updated.'],
    ['en', 'contacts.confirm.bulkTrash', 1, 'Move 1 selected contact to the trash?'],
    ['en', 'contacts.confirm.bulkDelete', 21, 'Permanently delete 21 selected contacts? This cannot be undone.'],
    ['en', 'contacts.exportDone', 1, '1 contact exported to contacts.csv.'],
    ['zh-CN', 'contacts.bulkDone', 1, '已更新 1 位联系人。'],
    ['zh-CN', 'contacts.bulkDone', 3, '已更新 3 位联系人。'],
    ['ms-MY', 'contacts.confirm.bulkArchive', 1, 'Arkibkan 1 kenalan yang dipilih?'],
    ['ms-MY', 'contacts.confirm.bulkArchive', 5, 'Arkibkan 5 kenalan yang dipilih?'],
  ])('%s %s for %d reads "%s"', (locale, base, count, text) => {
    expect(formFor(locale, base, count)).toBe(text);
  });

  it('falls back to the "other" form when a locale lacks the chosen category', () => {
    // English picks "one" for 1; a catalogue without it still has a text to show.
    const pick = makePluralKey('en', (key) => key.endsWith('.other'));
    expect(pick('contacts.bulkDone', 1)).toBe('contacts.bulkDone.other');
    expect(makePluralKey('en', () => true)('contacts.bulkDone', 1)).toBe('contacts.bulkDone.one');
  });
});
