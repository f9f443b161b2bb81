import { describe, expect, it } from 'vitest';
import { snapshot } from '@/test/fixtures';
import { template } from '../test/occasions-backend';
import type { DateFieldDefinition } from '../types/occasion';
import {
  avatarInitials,
  canCreate,
  contactsMatching,
  dateFieldFor,
  newOccasionInput,
  stepCheck,
  templatesFor,
  usableTemplates,
  withAccount,
} from './editor-model';

const account = (id: string) => ({ id, displayName: id, connectionState: 'connected' });
describe('step checks', () => {
  const ready = { ...newOccasionInput(snapshot({ accounts: [account('acc-a')] })), name: 'Birthdays', defaultTemplateId: 't1' };
  it.each([
    ['details is always reachable', { name: '' }, 0, null],
    ['a blank name stops every later step', { name: '   ' }, 1, 'occasions.nameRequired'],
    ['the name is checked before the account', { name: '', accountId: '' }, 2, 'occasions.nameRequired'],
    ['no account', { accountId: '' }, 1, 'occasions.accountRequired'],
    ['the account is checked before the date variable', { accountId: '', dateFieldKey: '' }, 1, 'occasions.accountRequired'],
    ['no date variable', { dateFieldKey: '' }, 1, 'occasions.dateVariableRequired'],
    ['the message step needs no template', { defaultTemplateId: '' }, 2, null],
    ['the schedule step needs a template', { defaultTemplateId: '' }, 3, 'occasions.templateRequired'],
    ['the preview step needs a template', { defaultTemplateId: '' }, 4, 'occasions.templateRequired'],
    ['a complete draft reaches the preview', {}, 4, null],
  ])('%s', (_name, change, target, expected) => {
    expect(stepCheck({ ...ready, ...change }, target)).toBe(expected);
  });
});

describe('the new-occasion input', () => {
  it.each([
    ['the active account', { accountContext: { activeAccountId: 'acc-b', accountScope: 'active' }, accounts: [account('acc-a'), account('acc-b')] }, 'acc-b', true],
    ['else the first account', { accounts: [account('acc-a'), account('acc-b')] }, 'acc-a', true],
    ['else none, and nothing can be created', {}, '', false],
  ])('takes %s', (_name, over, accountId, creatable) => {
    const shot = snapshot(over);
    expect(newOccasionInput(shot).accountId).toBe(accountId);
    expect(canCreate(shot)).toBe(creatable);
  });
});

describe('date variables', () => {
  const field = (id: string, over: Partial<DateFieldDefinition> = {}): DateFieldDefinition => ({
    id,
    label: id,
    fieldType: 'date',
    isActive: true,
    ...over,
  });
  it.each([
    ['birthday', [], 'birthday'],
    ['anniversary', [field('f1')], 'created_at'],
    ['custom_date', [field('f0', { fieldType: 'text' }), field('f1', { isActive: false }), field('f2')], 'custom:f2'],
    ['custom_date', [field('f0', { fieldType: 'number' })], ''],
  ] as const)('%s with %j follows %s', (type, fields, expected) => {
    expect(dateFieldFor(type, fields)).toBe(expected);
  });
});

describe('templates', () => {
  it('keeps reviewed templates that Meta approved or has not judged', () => {
    const all = [
      template({ id: 'approved' }),
      template({ id: 'unjudged', metaStatus: null }),
      template({ id: 'empty', metaStatus: '' }),
      template({ id: 'rejected', metaStatus: 'REJECTED' }),
      template({ id: 'draft', reviewStatus: 'draft' }),
    ];
    expect(usableTemplates(all).map((t) => t.id)).toEqual(['approved', 'unjudged', 'empty']);
  });

  it('filters by account and by name and language code, ignoring case', () => {
    const all = [template({ id: 'a' }), template({ id: 'b', name: 'promo', language: 'ms' }), template({ id: 'c', accountId: 'acc-b' })];
    expect(templatesFor(all, 'acc-a', '').map((t) => t.id)).toEqual(['a', 'b']);
    expect(templatesFor(all, 'acc-a', 'WISH EN').map((t) => t.id)).toEqual(['a']);
    expect(templatesFor(all, 'acc-a', 'promo ms').map((t) => t.id)).toEqual(['b']);
    expect(templatesFor(all, '', '').map((t) => t.id)).toEqual([]);
  });

  it('keeps the chosen template across an account change only when the new account owns it', () => {
    const all = [template({ id: 'a' }), template({ id: 'c', accountId: 'acc-b' })];
    const draft = { ...newOccasionInput(snapshot({ accounts: [account('acc-a')] })), defaultTemplateId: 'a' };
    expect(withAccount(draft, 'acc-b', all)).toMatchObject({ accountId: 'acc-b', defaultTemplateId: '' });
    expect(withAccount({ ...draft, defaultTemplateId: 'c' }, 'acc-b', all).defaultTemplateId).toBe('c');
    expect(withAccount(draft, '', all).defaultTemplateId).toBe('');
  });
});

describe('contacts and avatars', () => {
  it('searches the name and the phone joined by a space', () => {
    const contacts = [
      { id: '1', displayName: 'Aisyah Rahman', phone: '+60123' },
      { id: '2', displayName: 'Lim Wei', phone: null },
    ];
    expect(contactsMatching(contacts, 'rahman +601').map((c) => c.id)).toEqual(['1']);
    expect(contactsMatching(contacts, 'LIM').map((c) => c.id)).toEqual(['2']);
    expect(contactsMatching(contacts, '').map((c) => c.id)).toEqual(['1', '2']);
  });

  it.each([
    ['Aisyah Rahman', 'AR'],
    ['ahmad faizal bin ali', 'AF'],
    ['  Lim  ', 'L'],
    ['王小明', '王'],
    ['', '?'],
    ['   ', '?'],
  ])('%j shows %j', (name, initials) => {
    expect(avatarInitials(name)).toBe(initials);
  });
});
