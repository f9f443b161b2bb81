// Every key the templates page and its content editor show is in the three catalogues.
import { CONTACT_FIELD_KEYS } from '@/lib/meta-template/model';
import { describeCatalogueKeys } from '@/test/catalogue-keys';
import { crmFieldLabelKey } from './components/CrmValuePicker';

describeCatalogueKeys('templates catalogue', {
  page: 'templates',
  folders: ['.', 'components', 'hooks'],
  prefixes: ['campaigns', 'templates', 'common'],
  builtKeys: [
    ...CONTACT_FIELD_KEYS.map(crmFieldLabelKey),
    ...['none', 'text', 'image', 'video', 'document', 'location'].map((type) => `campaigns.header.${type}`),
    ...['latitude', 'longitude', 'locationName', 'locationAddress'].map((field) => `campaigns.header.${field}`),
    ...['APPROVED', 'PENDING', 'IN_APPEAL', 'REJECTED', 'DISABLED', 'PAUSED', 'DELETED', 'UNKNOWN', 'LOCAL_DRAFT'].map(
      (status) => `templates.metaStatus.${status}`,
    ),
  ],
  atLeast: 100,
});
