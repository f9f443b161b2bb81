// Every key the tools page shows is in the three catalogues.
import { readdirSync, readFileSync } from 'node:fs';
import { join } from 'node:path';
import { describe, expect, it } from 'vitest';
import { messageCatalogues } from '@/i18n/messageCatalogues';
import { ROW_FILTERS, SESSION_STATUSES, STANDARD_TARGETS } from './components/imports/import-mapping';

const root = join(process.cwd(), 'src/pages/tools');
const sources = ['.', 'components', 'components/imports', 'hooks']
  .flatMap((folder) =>
    readdirSync(join(root, folder))
      .filter((name) => /\.tsx?$/.test(name) && !name.includes('.test.'))
      .map((name) => join(root, folder, name)),
  )
  .map((path) => readFileSync(path, 'utf8'));
const literalKeys = sources.flatMap((source) =>
  Array.from(source.matchAll(/'((?:imports|tools|jobs|common)\.[A-Za-z0-9_.]+)'/g), (match) => match[1] ?? ''),
);
// Keys built from a value.
const builtKeys = [
  ...STANDARD_TARGETS.map((key) => `imports.field.${key}`),
  ...[...ROW_FILTERS, 'staged', 'skipped'].map((status) => `imports.status.${status}`),
  ...SESSION_STATUSES.map((status) => `imports.session.${status}`),
  ...['totalRows', 'validRows', 'invalidRows', 'duplicateRows', 'existingRows'].map((name) => `imports.count.${name}`),
  ...['phone', 'email'].map((type) => `imports.identity.${type}`),
];

describe('tools catalogue', () => {
  it('finds the page keys', () => {
    expect(literalKeys.length).toBeGreaterThan(40);
  });

  it.each(Object.keys(messageCatalogues))('%s holds every key the page uses', (locale) => {
    const catalogue = messageCatalogues[locale as keyof typeof messageCatalogues];
    const missing = [...new Set([...literalKeys, ...builtKeys])].filter((key) => !(key in catalogue));
    expect(missing).toEqual([]);
  });
});
