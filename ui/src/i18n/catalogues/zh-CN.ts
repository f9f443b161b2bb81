// Simplified Chinese: the shared texts and each page's own, merged; the same keys as the English catalogue,
// which the type enforces.
import type { CatalogueKey } from './en';
import { commonZhCN } from './zh-CN/common';
import { errorsZhCN } from './zh-CN/errors';
import { navZhCN } from './zh-CN/nav';
import { appZhCN } from './zh-CN/app';
import { campaignsZhCN } from './zh-CN/campaigns';
import { campaignOutcomesZhCN } from './zh-CN/campaign-outcomes';
import { campaignListZhCN } from './zh-CN/campaign-list';
import { reportsZhCN } from './zh-CN/reports';
import { accountsZhCN } from '@/pages/accounts/messages/zh-CN';
import { contactsZhCN } from '@/pages/contacts/messages/zh-CN';
import { notificationsZhCN } from '@/pages/notifications/messages/zh-CN';
import { settingsZhCN } from '@/pages/settings/messages/zh-CN';
import { templatesZhCN } from '@/pages/templates/messages/zh-CN';
import { toolsZhCN } from '@/pages/tools/messages/zh-CN';
import { tagsZhCN } from '@/pages/tags/messages/zh-CN';
import { consentZhCN } from '@/pages/consent/messages/zh-CN';
import { campaignWizardZhCN } from '@/pages/campaigns/messages/zh-CN';
import { occasionsZhCN } from '@/pages/occasions/messages/zh-CN';

export const zhCN: Record<CatalogueKey, string> = {
  ...commonZhCN,
  ...errorsZhCN,
  ...navZhCN,
  ...appZhCN,
  ...campaignsZhCN,
  ...campaignOutcomesZhCN,
  ...campaignListZhCN,
  ...reportsZhCN,
  ...accountsZhCN,
  ...contactsZhCN,
  ...notificationsZhCN,
  ...settingsZhCN,
  ...templatesZhCN,
  ...toolsZhCN,
  ...tagsZhCN,
  ...consentZhCN,
  ...campaignWizardZhCN,
  ...occasionsZhCN,
};
