// Malay: the shared texts and each page's own, merged; the same keys as the English catalogue,
// which the type enforces.
import type { CatalogueKey } from './en';
import { commonMsMY } from './ms-MY/common';
import { errorsMsMY } from './ms-MY/errors';
import { navMsMY } from './ms-MY/nav';
import { appMsMY } from './ms-MY/app';
import { campaignsMsMY } from './ms-MY/campaigns';
import { campaignOutcomesMsMY } from './ms-MY/campaign-outcomes';
import { campaignListMsMY } from './ms-MY/campaign-list';
import { reportsMsMY } from './ms-MY/reports';
import { accountsMsMY } from '@/pages/accounts/messages/ms-MY';
import { contactsMsMY } from '@/pages/contacts/messages/ms-MY';
import { notificationsMsMY } from '@/pages/notifications/messages/ms-MY';
import { settingsMsMY } from '@/pages/settings/messages/ms-MY';
import { templatesMsMY } from '@/pages/templates/messages/ms-MY';
import { toolsMsMY } from '@/pages/tools/messages/ms-MY';
import { tagsMsMY } from '@/pages/tags/messages/ms-MY';
import { consentMsMY } from '@/pages/consent/messages/ms-MY';
import { campaignWizardMsMY } from '@/pages/campaigns/messages/ms-MY';
import { occasionsMsMY } from '@/pages/occasions/messages/ms-MY';

export const msMY: Record<CatalogueKey, string> = {
  ...commonMsMY,
  ...errorsMsMY,
  ...navMsMY,
  ...appMsMY,
  ...campaignsMsMY,
  ...campaignOutcomesMsMY,
  ...campaignListMsMY,
  ...reportsMsMY,
  ...accountsMsMY,
  ...contactsMsMY,
  ...notificationsMsMY,
  ...settingsMsMY,
  ...templatesMsMY,
  ...toolsMsMY,
  ...tagsMsMY,
  ...consentMsMY,
  ...campaignWizardMsMY,
  ...occasionsMsMY,
};
