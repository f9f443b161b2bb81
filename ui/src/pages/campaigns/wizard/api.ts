// The commands the wizard calls, each with the one argument its command takes.
import { send } from '@/generated/commandTable';
import type {
  CampaignDraftInput,
  CampaignPreview,
  CampaignSummary,
  FinalizeCampaignInput,
  ListPage,
  WizardContact,
  WizardTag,
  WizardTemplate,
} from './types';

export const listWizardTags = () => send<ListPage<WizardTag>>('listTags', { search: '', includeArchived: false, page: 1, pageSize: 100 });

export const listWizardTemplates = (accountId: string) =>
  send<ListPage<WizardTemplate>>('listReplyTemplates', {
    kind: 'template',
    ...(accountId ? { accountId } : {}),
    search: '',
    includeArchived: false,
    page: 1,
    pageSize: 50,
  });

export const listWizardContacts = (search: string) =>
  send<ListPage<WizardContact>>('listContacts', { page: 1, pageSize: 100, lifecycleState: 'active', ...(search ? { search } : {}), sort: 'name_asc' });

export const previewCampaign = (input: CampaignDraftInput) => send<CampaignPreview>('previewCampaign', input);
export const saveCampaignDraft = (input: CampaignDraftInput) => send<CampaignSummary>('saveCampaignDraft', input);
export const finalizeCampaign = (input: FinalizeCampaignInput) => send<CampaignSummary>('finalizeCampaign', input);
