// The shared check of a page's catalogue keys: every key its source files write as a literal, and
// every key it builds from a value, stands in each locale's catalogue.
import { readdirSync, readFileSync } from 'node:fs';
import { join } from 'node:path';
import { describe, expect, it } from 'vitest';
import { messageCatalogues } from '@/i18n/messageCatalogues';

export interface PageKeys {
  /** The page's folder below src/pages. */
  page: string;
  /** The folders of the page whose non-test .ts/.tsx files are read, relative to it. */
  folders: string[];
  /** The first segments of the keys looked for in quotes ("templates" finds 'templates.name'). */
  prefixes: string[];
  /** Keys the page builds from a value, so no literal shows them. */
  builtKeys: string[];
  /** Fewer literal keys than this means the search missed the page's files. */
  atLeast: number;
}

function literalKeys({ page, folders, prefixes }: PageKeys): string[] {
  const root = join(process.cwd(), 'src/pages', page);
  const pattern = new RegExp(`'((?:${prefixes.join('|')})\\.[A-Za-z0-9_.]+)'`, 'g');
  return folders
    .flatMap((folder) =>
      readdirSync(join(root, folder))
        .filter((name) => /\.tsx?$/.test(name) && !name.includes('.test.'))
        .map((name) => join(root, folder, name)),
    )
    .map((path) => readFileSync(path, 'utf8'))
    .flatMap((source) => Array.from(source.matchAll(pattern), (match) => match[1] ?? ''));
}

export function describeCatalogueKeys(name: string, keys: PageKeys) {
  const literal = literalKeys(keys);
  describe(name, () => {
    it('finds the page keys', () => {
      expect(literal.length).toBeGreaterThan(keys.atLeast);
    });

    it.each(Object.keys(messageCatalogues))('%s holds every key the page uses', (locale) => {
      const catalogue = messageCatalogues[locale as keyof typeof messageCatalogues];
      const missing = [...new Set([...literal, ...keys.builtKeys])].filter((key) => !(key in catalogue));
      expect(missing).toEqual([]);
    });
  });
}
