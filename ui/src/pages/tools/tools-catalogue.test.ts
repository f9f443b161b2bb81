// Every key the tools page shows is in the three catalogues.
import { describeCatalogueKeys } from '@/test/catalogue-keys';
import { ROW_FILTERS, SESSION_STATUSES, STANDARD_TARGETS } from './components/imports/import-mapping';

describeCatalogueKeys('tools catalogue', {
  page: 'tools',
  folders: ['.', 'components', 'components/imports', 'hooks'],
  prefixes: ['imports', 'tools', 'jobs', 'common'],
  builtKeys: [
    ...STANDARD_TARGETS.map((key) => `imports.field.${key}`),
    ...[...ROW_FILTERS, 'staged', 'skipped'].map((status) => `imports.status.${status}`),
    ...SESSION_STATUSES.map((status) => `imports.session.${status}`),
    ...['totalRows', 'validRows', 'invalidRows', 'duplicateRows', 'existingRows'].map((name) => `imports.count.${name}`),
    ...['phone', 'email'].map((type) => `imports.identity.${type}`),
  ],
  atLeast: 40,
});
