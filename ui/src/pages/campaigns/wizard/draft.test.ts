import { describe, expect, it } from 'vitest';
import { draftInput, finalizeInput, initialWizardState, localInputValue, recipientSource, repeatInterval, repeatMonthDay, type WizardState } from './draft';
import type { CampaignDraftInput } from './types';

const defaults = { accountId: 'acc-1', unknownConsentPolicy: 'exclude', now: new Date(2026, 4, 17) };
const fresh = (over: Partial<WizardState> = {}): WizardState => ({ ...initialWizardState({}, defaults), ...over });

const storedDraft = (over: Partial<CampaignDraftInput> = {}): CampaignDraftInput => ({
  id: 'cmp-1',
  accountId: 'acc-2',
  name: 'Spring sale',
  messageBody: 'Hi {{1}}',
  metaTemplateName: 'spring_sale',
  metaTemplateLanguage: 'ms',
  metaTemplateConfig: {
    parameterFormat: 'numbered',
    bodyParameters: [{ key: '1', value: '{{first_name}}' }],
    header: { type: 'image' } as never,
    footer: '',
    buttons: [],
  },
  unknownConsentPolicy: 'allow',
  missingValueBehavior: 'block',
  attachmentId: 'att-9',
  variantMode: 'single',
  source: { sourceType: 'tag', entityId: 'tag-x', contactIds: ['c-1'], filters: { consentState: 'opted_in', segment: 'kept' } },
  recurrence: { enabled: true, interval: 3, unit: 'month' },
  ...over,
});

describe('recipient source', () => {
  it.each([
    ['nobody picked', {}, { sourceType: 'all_contacts', tagIds: [], entity: undefined }],
    ['one tag', { tagIds: ['t1'] }, { sourceType: 'tag', tagIds: ['t1'], entity: 't1' }],
    ['two tags', { tagIds: ['t1', 't2'] }, { sourceType: 'tag', tagIds: ['t1', 't2'], entity: undefined }],
    ['a contact with tags', { tagIds: ['t1'], contactIds: ['c1'] }, { sourceType: 'selected_contacts', tagIds: ['t1'], entity: undefined }],
  ])('%s', (_name, over, expected) => {
    const source = recipientSource(fresh({ consentStates: ['opted_in'], ...over }));
    expect(source.sourceType).toBe(expected.sourceType);
    expect(source.entityId).toBe(expected.entity);
    expect(source.filters?.tagIds).toEqual(expected.tagIds);
    expect(source.filters?.consentStates).toEqual(['opted_in']);
  });

  it('sends kept filters back without the single consent state and lead sources', () => {
    const source = recipientSource(fresh({ keptFilters: { consentState: 'unknown', leadSourceIds: ['l1'], search: 'kept' } }));
    expect(source.filters).toEqual({ search: 'kept', consentStates: [], tagIds: [] });
    expect(source.pastedRecipients).toEqual([]);
  });
});

describe('draft input', () => {
  it('is fixed to a single Meta template message that blocks on missing values', () => {
    const input = draftInput(fresh({ name: 'A', templateName: ' order_update ', templateLanguage: ' en_US ' }));
    expect(input).toMatchObject({
      accountId: 'acc-1',
      deliveryMode: 'meta_template',
      metaTemplateName: 'order_update',
      metaTemplateLanguage: 'en_US',
      missingValueBehavior: 'block',
      unknownConsentPolicy: 'exclude',
      variantMode: 'single',
      variants: [],
      recurrence: { enabled: false, interval: 1, unit: 'day' },
    });
    expect(input).not.toHaveProperty('id');
    expect(input).not.toHaveProperty('attachmentId');
  });

  it.each([
    ['month, enabled', true, 'month', 12],
    ['month, disabled', false, 'month', undefined],
    ['week, enabled', true, 'week', undefined],
  ])('sends monthDay only for an enabled monthly repeat: %s', (_name, enabled, unit, monthDay) => {
    const input = draftInput(fresh({ repeat: { enabled, interval: 2, unit, monthDay: 12 } }));
    expect(input.recurrence?.monthDay).toBe(monthDay);
  });

  it('reads back from a stored draft unchanged where the wizard does not decide', () => {
    const state = initialWizardState({ initialDraft: storedDraft() }, defaults);
    expect(state).toMatchObject({
      campaignId: 'cmp-1',
      accountId: 'acc-2',
      tagIds: ['tag-x'],
      consentStates: ['opted_in'],
      contactIds: ['c-1'],
      attachmentId: 'att-9',
      unknownConsentPolicy: 'allow',
      repeat: { enabled: true, interval: 3, unit: 'month', monthDay: 17 },
    });
    // The header laid over the default keeps its own type and gains the default members.
    expect(state.config.header).toEqual({ type: 'image', text: '', latitude: '', longitude: '', locationName: '', locationAddress: '' });
    const input = draftInput(state);
    expect(input).toMatchObject({ id: 'cmp-1', attachmentId: 'att-9' });
    expect(input.source).toEqual({
      sourceType: 'selected_contacts',
      contactIds: ['c-1'],
      pastedRecipients: [],
      filters: { segment: 'kept', consentStates: ['opted_in'], tagIds: ['tag-x'] },
    });
  });

  it('prefers the filter tags and consent states over the entity and single state', () => {
    const state = initialWizardState(
      { initialDraft: storedDraft({ source: { sourceType: 'tag', entityId: 'x', filters: { tagIds: ['a', 'b'], consentStates: ['unknown'], consentState: 'opted_in' } } }) },
      defaults,
    );
    expect(state.tagIds).toEqual(['a', 'b']);
    expect(state.consentStates).toEqual(['unknown']);
  });

  it('starts a new campaign on the default numbered configuration and the preference policy', () => {
    const state = initialWizardState({}, { ...defaults, accountId: null });
    expect(state).toMatchObject({ accountId: '', templateLanguage: 'en_US', scheduleLater: false, repeat: { monthDay: 17 } });
    expect(state.config.parameterFormat).toBe('numbered');
  });
});

describe('schedule', () => {
  it('sends the entered local wall-clock time and only when scheduling once', () => {
    const at = new Date(2026, 6, 4, 9, 30).getTime();
    const later = fresh({ scheduleLater: true, scheduledText: localInputValue(at), safetyAcknowledged: true });
    expect(finalizeInput(later)).toMatchObject({ scheduledAt: at, safetyAcknowledged: true });
    expect(finalizeInput({ ...later, scheduleLater: false })).not.toHaveProperty('scheduledAt');
    expect(finalizeInput({ ...later, scheduledText: '' })).not.toHaveProperty('scheduledAt');
  });

  it('opens an edited scheduled campaign on its time', () => {
    const at = new Date(2026, 11, 24, 18, 5).getTime();
    const state = initialWizardState({ initialDraft: storedDraft(), initialStatus: 'scheduled', initialScheduledAt: at }, defaults);
    expect(state.scheduleLater).toBe(true);
    expect(state.scheduledText).toBe('2026-12-24T18:05');
  });

  it.each([
    ['', 1, 1],
    ['0', 1, 1],
    ['-4', 1, 1],
    ['abc', 1, 1],
    ['7', 7, 7],
    ['45', 45, 31],
    ['20000', 10_000, 31],
  ])('bounds interval and month day for %j', (typed, interval, day) => {
    expect(repeatInterval(typed)).toBe(interval);
    expect(repeatMonthDay(typed === '' || typed === 'abc' ? typed : Number(typed))).toBe(day);
  });
});
