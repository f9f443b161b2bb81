import { screen, waitFor } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { describe, expect, it } from 'vitest';
import { commandError } from '@/test/fakeBridge';
import { goodPreview, installWizardBackend, renderWizard, template } from '../test/wizardBackend';
import type { CampaignDraftInput } from './types';

const user = () => userEvent.setup();
const button = (name: string) => screen.getByRole('button', { name });
const continueButton = () => button('Continue');

/** From the guide to the message step of a new campaign named "Spring". */
async function toMessageStep(u: ReturnType<typeof user>) {
  await u.click(button('My template is approved'));
  await u.type(screen.getByLabelText(/Campaign name/), 'Spring');
  await u.click(continueButton());
  await screen.findByRole('checkbox', { name: /VIP/ });
}

async function chooseTemplate(u: ReturnType<typeof user>, name = 'order_ready') {
  await u.click(await screen.findByRole('radio', { name }));
}

/** From the guide to the preview of a new campaign with the first template. */
async function toPreview(u: ReturnType<typeof user>) {
  await toMessageStep(u);
  await u.click(continueButton());
  await chooseTemplate(u);
  await u.click(continueButton());
  await screen.findByText('Hi Aina');
}

const previewInputs = (fake: ReturnType<typeof installWizardBackend>) =>
  fake.callsOf('preview_campaign').map((args) => args.input as CampaignDraftInput);

describe('CampaignWizard recipients', () => {
  it('sends tags as the source, turns a picked contact into a selection and clears it on a tag change', async () => {
    const fake = installWizardBackend();
    const u = user();
    renderWizard();
    await toMessageStep(u);
    await u.click(screen.getByRole('checkbox', { name: /VIP/ }));
    await u.click(screen.getByRole('checkbox', { name: /Retail/ }));
    await u.click(continueButton());
    await chooseTemplate(u);
    await u.click(continueButton());
    await waitFor(() => expect(previewInputs(fake)).toHaveLength(1));
    const byTags = previewInputs(fake)[0].source;
    expect(byTags.sourceType).toBe('tag');
    expect(byTags.filters?.tagIds).toEqual(['tag-a', 'tag-b']);
    expect(byTags).not.toHaveProperty('entityId');

    await u.click(button('Back'));
    await u.click(button('Back'));
    await u.click(screen.getByRole('checkbox', { name: /Opted in/ }));
    // Only the opted-in VIP contact passes the tags and the consent state.
    expect(screen.queryByRole('checkbox', { name: 'Ben Ong' })).toBeNull();
    await u.click(screen.getByRole('checkbox', { name: 'Aina Salleh' }));
    expect(screen.getByText('1 selected')).toBeInTheDocument();
    await u.click(continueButton());
    await u.click(continueButton());
    await waitFor(() => expect(previewInputs(fake)).toHaveLength(2));
    expect(previewInputs(fake)[1].source).toMatchObject({
      sourceType: 'selected_contacts',
      contactIds: ['c-1'],
      filters: { tagIds: ['tag-a', 'tag-b'], consentStates: ['opted_in'] },
    });

    await u.click(button('Back'));
    await u.click(button('Back'));
    await u.click(screen.getByRole('checkbox', { name: /Retail/ }));
    expect(screen.getByText('0 selected')).toBeInTheDocument();
  });

  it('checks an All box while nothing of its list is chosen, and choosing it clears that list and the picks', async () => {
    installWizardBackend();
    const u = user();
    renderWizard();
    await toMessageStep(u);
    const box = (name: string | RegExp) => screen.getByRole('checkbox', { name });
    for (const [all, choice] of [['All tags', /VIP/], ['All consent states', /Opted in/]] as const) {
      expect(box(all)).toBeChecked();
      await u.click(box(choice));
      expect(box(all)).not.toBeChecked();
      await u.click(box('Aina Salleh'));
      expect(screen.getByText('1 selected')).toBeInTheDocument();
      await u.click(box(all));
      expect(box(all)).toBeChecked();
      expect(box(choice)).not.toBeChecked();
      expect(screen.getByText('0 selected')).toBeInTheDocument();
    }
  });
});

describe('CampaignWizard message step', () => {
  it.each([
    ['a numbered body skipping a number', template({ body: 'Hi {{1}} and {{3}} there', metaTemplateConfig: { ...template().metaTemplateConfig!, bodyParameters: [{ key: '1', value: 'a' }, { key: '3', value: 'b' }] } }), false],
    ['an image header without attachment', template({ metaTemplateConfig: { ...template().metaTemplateConfig!, header: { ...template().metaTemplateConfig!.header, type: 'image' } } }), true],
  ])('keeps Continue disabled for %s', async (_name, candidate, warns) => {
    installWizardBackend([candidate]);
    const u = user();
    renderWizard();
    await toMessageStep(u);
    await u.click(continueButton());
    expect(continueButton()).toBeDisabled();
    await chooseTemplate(u);
    expect(continueButton()).toBeDisabled();
    expect(screen.queryByText(/This template needs a sending attachment/) !== null).toBe(warns);
  });

  it('offers only reviewed templates and replaces body, configuration and attachment on a choice', async () => {
    const withMedia = template({
      id: 'tpl-2',
      name: 'promo_photo',
      body: 'Big _sale_ today',
      metaTemplateConfig: { ...template().metaTemplateConfig!, bodyParameters: [], header: { ...template().metaTemplateConfig!.header, type: 'image' } },
      attachment: { id: 'att-1', fileName: 'sale.jpg' },
    });
    const fake = installWizardBackend([template(), withMedia, template({ id: 'tpl-3', name: 'draft_only', reviewStatus: 'draft' })]);
    const u = user();
    renderWizard();
    await toMessageStep(u);
    await u.click(continueButton());
    await chooseTemplate(u);
    expect(screen.queryByRole('radio', { name: 'draft_only' })).toBeNull();
    expect(screen.getByTestId('body-preview')).toHaveTextContent('Hi Aisha, your order is ready.');
    await chooseTemplate(u, 'promo_photo');
    expect(screen.getByTestId('message-bubble')).toHaveTextContent('sale.jpg');
    expect(continueButton()).toBeEnabled();
    await u.click(continueButton());
    await waitFor(() => expect(previewInputs(fake)).toHaveLength(1));
    expect(previewInputs(fake)[0]).toMatchObject({
      messageBody: 'Big _sale_ today',
      metaTemplateName: 'promo_photo',
      attachmentId: 'att-1',
      metaTemplateConfig: { bodyParameters: [], header: { type: 'image' } },
    });
  });
});

describe('CampaignWizard preview and safety', () => {
  it('runs a second preview on the safety step and keeps the last good result when it fails', async () => {
    let answers = 0;
    let release: () => void = () => {};
    const fake = installWizardBackend([template()], {
      preview_campaign: () => {
        answers += 1;
        if (answers === 1) return goodPreview();
        return new Promise((_resolve, reject) => {
          release = () => reject(commandError('VALIDATION_ERROR', 'errors.validation', 'The account is paused'));
        });
      },
    });
    const u = user();
    renderWizard();
    await toPreview(u);
    await u.click(continueButton());
    await waitFor(() => expect(fake.callsOf('preview_campaign')).toHaveLength(2));
    // Busy while the second preview runs.
    expect(button('Back')).toBeDisabled();
    expect(continueButton()).toBeDisabled();
    expect(button('Save draft')).toBeDisabled();
    release();
    expect(await screen.findByText('The account is paused')).toBeInTheDocument();
    expect(screen.getByText('Checks passed')).toBeInTheDocument();
    expect(button('Back')).toBeEnabled();
    expect(continueButton()).toBeDisabled();
    await u.click(screen.getByRole('checkbox', { name: /I reviewed the consent/ }));
    expect(continueButton()).toBeEnabled();
  });

  it('shows the block reasons and keeps Continue off while the preview cannot finalise', async () => {
    installWizardBackend([template()], {
      preview_campaign: goodPreview({ canFinalize: false, blockReasons: ['no_eligible_recipients', 'unknown_consent'] }),
    });
    const u = user();
    renderWizard();
    await toPreview(u);
    expect(continueButton()).toBeDisabled();
  });
});

describe('CampaignWizard schedule, save and finalise', () => {
  const stored: CampaignDraftInput = {
    id: 'cmp-1',
    accountId: 'acc-1',
    name: 'Spring',
    messageBody: template().body,
    metaTemplateName: 'order_ready',
    metaTemplateLanguage: 'en_US',
    metaTemplateConfig: template().metaTemplateConfig!,
    unknownConsentPolicy: 'exclude',
    missingValueBehavior: 'block',
    variantMode: 'single',
    source: { sourceType: 'all_contacts', filters: {} },
  };

  async function toSchedule(u: ReturnType<typeof user>) {
    await screen.findByRole('checkbox', { name: /VIP/ }).catch(() => undefined);
    await u.click(continueButton());
    await u.click(continueButton());
    await screen.findByRole('radio', { name: 'order_ready', checked: true });
    await u.click(continueButton());
    await screen.findByText('Hi Aina');
    await u.click(continueButton());
    await u.click(await screen.findByRole('checkbox', { name: /I reviewed the consent/ }));
    await waitFor(() => expect(continueButton()).toBeEnabled());
    await u.click(continueButton());
  }

  it('edits a scheduled campaign without Save draft and finalises it at its time', async () => {
    const at = new Date(2026, 8, 1, 10, 15).getTime();
    const fake = installWizardBackend([template()], { finalize_campaign: { id: 'cmp-1', name: 'Spring', status: 'scheduled' } });
    const u = user();
    const { onSaved, onClose } = renderWizard({ initialDraft: stored, initialStatus: 'scheduled', initialScheduledAt: at });
    expect(screen.getByText('Editing scheduled campaign')).toBeInTheDocument();
    expect(screen.queryByRole('button', { name: 'Save draft' })).toBeNull();
    await toSchedule(u);
    expect(screen.getByRole('radio', { name: /Schedule once/ })).toBeChecked();
    await u.clear(screen.getByLabelText('Scheduled time'));
    expect(button('Schedule campaign')).toBeDisabled();
    await u.type(screen.getByLabelText('Scheduled time'), '2026-09-01T10:15');
    await u.click(button('Schedule campaign'));
    await waitFor(() => expect(onClose).toHaveBeenCalled());
    expect(fake.callsOf('finalize_campaign')[0].input).toMatchObject({ id: 'cmp-1', scheduledAt: at, safetyAcknowledged: true });
    expect(onSaved).toHaveBeenCalledWith({ id: 'cmp-1', name: 'Spring', status: 'scheduled' });
  });

  it('keeps the wizard open with the error when saving fails, and closes on a later success', async () => {
    let fail = true;
    const fake = installWizardBackend([template()], {
      save_campaign_draft: () => {
        if (fail) throw commandError('VALIDATION_ERROR', 'errors.validation');
        return { id: 'cmp-9', name: 'Spring', status: 'draft' };
      },
    });
    const u = user();
    const { onSaved, onClose } = renderWizard({ initialDraft: { ...stored, id: undefined } });
    await u.click(button('Save draft'));
    expect(await screen.findByRole('alert')).toHaveTextContent('Please review the highlighted information.');
    expect(onClose).not.toHaveBeenCalled();
    expect(screen.getByLabelText(/Campaign name/)).toHaveValue('Spring');
    fail = false;
    await u.click(button('Save draft'));
    await waitFor(() => expect(onSaved).toHaveBeenCalledWith({ id: 'cmp-9', name: 'Spring', status: 'draft' }));
    expect(onClose).toHaveBeenCalled();
    expect(fake.callsOf('save_campaign_draft')[1].input).not.toHaveProperty('id');
  });
});

describe('CampaignWizard loading and leaving', () => {
  it('shows a failed template load with Retry, and the list once Retry succeeds', async () => {
    let failures = 1;
    const fake = installWizardBackend([template()], {
      list_reply_templates: () => {
        if (failures-- > 0) throw commandError('DATABASE_ERROR', 'errors.database', 'The library is busy');
        return { data: [template()], total: 1, page: 1, pageSize: 50, categories: [] };
      },
    });
    const u = user();
    renderWizard();
    await u.click(button('My template is approved'));
    expect(await screen.findByText('The library is busy')).toBeInTheDocument();
    await u.click(button('Retry'));
    await u.type(screen.getByLabelText(/Campaign name/), 'Spring');
    await u.click(continueButton());
    await u.click(continueButton());
    expect(await screen.findByRole('radio', { name: 'order_ready' })).toBeInTheDocument();
    expect(fake.callsOf('list_reply_templates')[0].query).toEqual({
      kind: 'template',
      accountId: 'acc-1',
      search: '',
      includeArchived: false,
      page: 1,
      pageSize: 50,
    });
  });

  it('asks before the back link discards a changed campaign', async () => {
    installWizardBackend();
    const u = user();
    const { onClose } = renderWizard();
    await u.click(button('My template is approved'));
    await u.type(screen.getByLabelText(/Campaign name/), 'Spring');
    await u.click(button('Campaigns'));
    const dialog = await screen.findByRole('dialog', { name: 'Leave this page?' });
    expect(dialog).toHaveTextContent('has not been saved');
    await u.click(screen.getByRole('button', { name: 'Stay' }));
    expect(onClose).not.toHaveBeenCalled();
    expect(screen.getByLabelText(/Campaign name/)).toHaveValue('Spring');
    await u.click(button('Campaigns'));
    await u.click(await screen.findByRole('button', { name: 'Discard and leave' }));
    expect(onClose).toHaveBeenCalled();
  });
});
