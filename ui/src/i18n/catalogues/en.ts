// English, the default catalogue and the fallback of the other two: the shared texts and each
// page's own, merged into one catalogue.
import { commonEn } from './en/common';
import { errorsEn } from './en/errors';
import { navEn } from './en/nav';
import { appEn } from './en/app';
import { campaignsEn } from './en/campaigns';
import { campaignOutcomesEn } from './en/campaign-outcomes';
import { campaignListEn } from './en/campaign-list';
import { reportsEn } from './en/reports';
import { accountsEn } from '@/pages/accounts/messages/en';
import { contactsEn } from '@/pages/contacts/messages/en';
import { notificationsEn } from '@/pages/notifications/messages/en';
import { settingsEn } from '@/pages/settings/messages/en';
import { templatesEn } from '@/pages/templates/messages/en';
import { toolsEn } from '@/pages/tools/messages/en';
import { tagsEn } from '@/pages/tags/messages/en';
import { consentEn } from '@/pages/consent/messages/en';
import { campaignWizardEn } from '@/pages/campaigns/messages/en';
import { occasionsEn } from '@/pages/occasions/messages/en';

export const en = {
  ...commonEn,
  ...errorsEn,
  ...navEn,
  ...appEn,
  ...campaignsEn,
  ...campaignOutcomesEn,
  ...campaignListEn,
  ...reportsEn,
  ...accountsEn,
  ...contactsEn,
  ...notificationsEn,
  ...settingsEn,
  ...templatesEn,
  ...toolsEn,
  ...tagsEn,
  ...consentEn,
  ...campaignWizardEn,
  ...occasionsEn,
} as const;

export type CatalogueKey = keyof typeof en;
