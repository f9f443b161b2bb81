// The wizard rendered inside the frame's providers, over a fake back end of tags, templates,
// contacts and a preview that answers with what the test gives it.
import type { ReactElement } from 'react';
import { vi } from 'vitest';
import { installFakeBridge, type Handler } from '@/test/fakeBridge';
import { firstPage } from '@/test/fixtures';
import { renderInFrame } from '@/test/render-page';
import { wizardDefaultConfig } from '../wizard/draft';
import { CampaignWizard, type CampaignWizardProps } from '../wizard/CampaignWizard';
import { EMPTY_PREVIEW, type CampaignPreview, type WizardTemplate } from '../wizard/types';

export const template = (over: Partial<WizardTemplate> = {}): WizardTemplate => ({
  id: 'tpl-1',
  name: 'order_ready',
  body: 'Hi {{1}}, your *order* is ready.',
  language: 'en_US',
  reviewStatus: 'reviewed',
  metaTemplateConfig: { ...wizardDefaultConfig(), bodyParameters: [{ key: '1', value: '{{first_name}}' }] },
  attachment: null,
  ...over,
});

export const goodPreview = (over: Partial<CampaignPreview> = {}): CampaignPreview => ({
  ...EMPTY_PREVIEW,
  summary: { ...EMPTY_PREVIEW.summary, total: 2 },
  included: 2,
  canFinalize: true,
  recipients: [{ destination: '+60111', displayName: 'Aina', exclusionReason: null, variantName: null, renderedBody: 'Hi Aina' }],
  ...over,
});

export const tags = [
  { id: 'tag-a', name: 'VIP', color: '#f00' },
  { id: 'tag-b', name: 'Retail', color: '#0f0' },
];
export const contacts = [
  { id: 'c-1', displayName: 'Aina Salleh', phone: '+60111', consentState: 'opted_in', tags: ['VIP'] },
  { id: 'c-2', displayName: 'Ben Ong', phone: '+60222', consentState: 'unknown', tags: ['Retail'] },
];

export function installWizardBackend(templates: WizardTemplate[] = [template()], extra: Record<string, Handler> = {}) {
  return installFakeBridge({
    list_tags: firstPage(tags, 100),
    list_reply_templates: { ...firstPage(templates, 50), categories: [] },
    list_contacts: firstPage(contacts, 100),
    preview_campaign: goodPreview(),
    ...extra,
  });
}

/** Any element inside the frame's providers, with one connected account active. */
export function renderWithApp(ui: ReactElement) {
  return renderInFrame(ui, {
    route: 'campaigns',
    snapshot: {
      accountContext: { activeAccountId: 'acc-1', accountScope: 'active' },
      accounts: [{ id: 'acc-1', displayName: 'Shop line', connectionState: 'connected' }],
    },
  });
}

export function renderWizard(props: Partial<CampaignWizardProps> = {}) {
  const onSaved = vi.fn();
  const onClose = vi.fn();
  const view = renderWithApp(<CampaignWizard onSaved={onSaved} onClose={onClose} {...props} />);
  return { ...view, onSaved, onClose };
}
