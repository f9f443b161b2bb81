// Every key the templates page and its content editor show is in the three catalogues.
import { readdirSync, readFileSync } from 'node:fs';
import { join } from 'node:path';
import { describe, expect, it } from 'vitest';
import { messageCatalogues } from '@/i18n/messageCatalogues';
import { CONTACT_FIELD_KEYS } from '@/lib/meta-template/model';
import { crmFieldLabelKey } from './components/CrmValuePicker';

const root = join(process.cwd(), 'src/pages/templates');
const sources = ['.', 'components', 'hooks']
  .flatMap((folder) =>
    readdirSync(join(root, folder))
      .filter((name) => /\.tsx?$/.test(name) && !name.includes('.test.'))
      .map((name) => join(root, folder, name)),
  )
  .map((path) => readFileSync(path, 'utf8'));
const literalKeys = sources.flatMap((source) =>
  Array.from(source.matchAll(/'((?:campaigns|templates|common)\.[A-Za-z0-9_.]+)'/g), (match) => match[1] ?? ''),
);
// Keys built from a value.
const builtKeys = [
  ...CONTACT_FIELD_KEYS.map(crmFieldLabelKey),
  ...['none', 'text', 'image', 'video', 'document', 'location'].map((type) => `campaigns.header.${type}`),
  ...['latitude', 'longitude', 'locationName', 'locationAddress'].map((field) => `campaigns.header.${field}`),
  ...['APPROVED', 'PENDING', 'IN_APPEAL', 'REJECTED', 'DISABLED', 'PAUSED', 'DELETED', 'UNKNOWN', 'LOCAL_DRAFT'].map(
    (status) => `templates.metaStatus.${status}`,
  ),
];

describe('templates catalogue', () => {
  it('finds the page keys', () => {
    expect(literalKeys.length).toBeGreaterThan(100);
  });

  it.each(Object.keys(messageCatalogues))('%s holds every key the page uses', (locale) => {
    const catalogue = messageCatalogues[locale as keyof typeof messageCatalogues];
    const missing = [...new Set([...literalKeys, ...builtKeys])].filter((key) => !(key in catalogue));
    expect(missing).toEqual([]);
  });
});
