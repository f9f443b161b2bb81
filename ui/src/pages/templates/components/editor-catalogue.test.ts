// Every key the content editor shows is in the three catalogues.
import { readdirSync, readFileSync } from 'node:fs';
import { join } from 'node:path';
import { describe, expect, it } from 'vitest';
import { messageCatalogues } from '@/i18n/messageCatalogues';
import { CONTACT_FIELD_KEYS } from '@/lib/meta-template/model';
import { crmFieldLabelKey } from './CrmValuePicker';

const folder = join(process.cwd(), 'src/pages/templates/components');
const sources = readdirSync(folder)
  .filter((name) => /\.tsx?$/.test(name) && !name.includes('.test.'))
  .map((name) => readFileSync(join(folder, name), 'utf8'));
const literalKeys = sources.flatMap((source) =>
  Array.from(source.matchAll(/'((?:campaigns|templates|common)\.[A-Za-z0-9_.]+)'/g), (match) => match[1] ?? ''),
);
// Keys the editor builds from a value.
const builtKeys = [
  ...CONTACT_FIELD_KEYS.map(crmFieldLabelKey),
  ...['none', 'text', 'image', 'video', 'document', 'location'].map((type) => `campaigns.header.${type}`),
  ...['latitude', 'longitude', 'locationName', 'locationAddress'].map((field) => `campaigns.header.${field}`),
];

describe('content editor catalogue', () => {
  it('finds the editor keys', () => {
    expect(literalKeys.length).toBeGreaterThan(50);
  });

  it.each(Object.keys(messageCatalogues))('%s holds every key the editor uses', (locale) => {
    const catalogue = messageCatalogues[locale as keyof typeof messageCatalogues];
    const missing = [...new Set([...literalKeys, ...builtKeys])].filter((key) => !(key in catalogue));
    expect(missing).toEqual([]);
  });
});
