import { describe, expect, it } from 'vitest';
import { translate } from '@/i18n/messageCatalogues';
import { AppClientError } from '@/lib/commands/errors';
import { commandError } from '@/test/fakeBridge';
import {
  byCodeText,
  detailOrFixedKeyText,
  detailOrMessageKeyText,
  genericKeyText,
  messageKeyText,
  startupFailureTexts,
} from './errorDisplay';

const t = (key: string) => translate('en', key);
const validation = new AppClientError(commandError('VALIDATION_ERROR', 'errors.validation', 'unsupported theme'));
const busy = new AppClientError(commandError('DATABASE_BUSY', 'errors.databaseBusy', null, true));
const pageKey = new AppClientError(commandError('CONFLICT', 'campaigns.someKey', null));
const bug = new TypeError('x is undefined');

describe('error display forms', () => {
  it.each([
    ['message key of a validation failure', messageKeyText(validation, t), 'Please review the highlighted information.'],
    ['message key of a foreign error', messageKeyText(bug, t), t('errors.internal')],
    ['message key with the page fallback', messageKeyText(bug, t, 'accounts.actionFailed'), 'The account action could not be completed.'],
    ['detail before the fixed key', detailOrFixedKeyText(validation, t, 'errors.validation'), 'unsupported theme'],
    ['fixed key when busy while finalising', detailOrFixedKeyText(busy, t, 'errors.conflict'), t('errors.conflict')],
    ['fixed-key form for a foreign error', detailOrFixedKeyText(bug, t, 'errors.conflict'), t('errors.internal')],
    ['detail before the message key', detailOrMessageKeyText(validation, t), 'unsupported theme'],
    ['message key without detail', detailOrMessageKeyText(busy, t), t('errors.databaseBusy')],
    ['generic key', genericKeyText(busy, t), t('errors.databaseBusy')],
    ['generic key refuses page keys', genericKeyText(pageKey, t), t('errors.internal')],
  ])('%s', (_label, shown, expected) => {
    expect(shown).toBe(expected);
  });

  it('chooses a dialog text by code', () => {
    const texts = { authenticationRequired: 'auth', rateLimited: 'slow', general: 'other' };
    const of = (code: string) => byCodeText(new AppClientError(commandError(code, 'errors.x')), texts);
    expect([of('AUTHENTICATION_REQUIRED'), of('RATE_LIMITED'), of('NETWORK_ERROR'), byCodeText(bug, texts)]).toEqual([
      'auth',
      'slow',
      'other',
      'other',
    ]);
  });

  it.each([
    [new AppClientError(commandError('AUTHENTICATION_REQUIRED', 'errors.authenticationRequired')), 'The messaging account must be authenticated again.'],
    [new AppClientError(commandError('INTERNAL_ERROR', 'campaigns.noSuchText')), t('errors.internal')],
    [bug, t('errors.internal')],
  ])('start-up failure is English: %#', (error, message) => {
    expect(startupFailureTexts(error)).toEqual({ title: 'Lumapost needs attention', message, retry: 'Retry' });
  });
});
