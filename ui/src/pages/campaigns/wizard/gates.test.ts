import { describe, expect, it } from 'vitest';
import { initialWizardState, type WizardState } from './draft';
import { stepPasses, type GateContext } from './gates';
import { reviewedTemplates } from './steps/MessageStep';
import { EMPTY_PREVIEW, type WizardTemplate } from './types';

const base = initialWizardState({}, { accountId: 'acc-1', unknownConsentPolicy: 'exclude', now: new Date(2026, 0, 1) });
const context = (state: Partial<WizardState>, over: Partial<GateContext> = {}): GateContext => ({
  state: { ...base, ...state },
  accounts: [{ id: 'acc-1', displayName: 'Shop', connectionState: 'connected' }],
  selectedTemplateId: 'tpl-1',
  preview: EMPTY_PREVIEW,
  ...over,
});
const ready = { name: 'Spring', messageBody: 'Hello there', templateName: 'order_ready', templateLanguage: 'en_US' };

describe('step gates', () => {
  it.each<[string, number, GateContext, boolean]>([
    ['details with a name and a known account', 1, context({ name: ' Spring ' }), true],
    ['details with a blank name', 1, context({ name: '   ' }), false],
    ['details with an account not in the snapshot', 1, context({ name: 'Spring', accountId: 'gone' }), false],
    ['details without an account', 1, context({ name: 'Spring', accountId: '' }), false],
    ['message ready', 3, context(ready), true],
    ['message without a chosen template', 3, context(ready, { selectedTemplateId: null }), false],
    ['message with an upper-case template name', 3, context({ ...ready, templateName: 'Order_Ready' }), false],
    ['message with a language of 21 characters', 3, context({ ...ready, templateLanguage: 'x'.repeat(21) }), false],
    ['message with a blank body', 3, context({ ...ready, messageBody: ' ' }), false],
    ['preview that cannot finalise', 4, context({}), false],
    ['preview that can finalise', 4, context({}, { preview: { ...EMPTY_PREVIEW, canFinalize: true } }), true],
    ['safety unacknowledged', 5, context({}), false],
    ['safety acknowledged', 5, context({ safetyAcknowledged: true }), true],
    ['schedule now', 6, context({}), true],
    ['schedule once without a time', 6, context({ scheduleLater: true }), false],
    ['schedule once with a time', 6, context({ scheduleLater: true, scheduledText: '2030-01-02T03:04' }), true],
  ])('%s', (_name, step, value, passes) => {
    expect(stepPasses(step, value)).toBe(passes);
  });
});

describe('template search', () => {
  const record = (id: string, name: string, language: string, reviewStatus = 'reviewed'): WizardTemplate => ({
    id,
    name,
    language,
    reviewStatus,
    body: '',
    metaTemplateConfig: null,
    attachment: null,
  });
  const templates = [record('a', 'order_ready', 'en_US'), record('b', 'promo', 'ms'), record('c', 'promo_draft', 'ms', 'draft')];
  it.each([
    ['', ['a', 'b']],
    ['  ORDER ', ['a']],
    ['malay', ['b']],
    ['en_us', ['a']],
    ['nothing', []],
  ])('%j finds %j', (search, ids) => {
    expect(reviewedTemplates(templates, search, 'en').map((t) => t.id)).toEqual(ids);
  });
});
