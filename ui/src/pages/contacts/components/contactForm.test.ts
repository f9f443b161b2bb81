import { describe, expect, it } from 'vitest';
import type { CustomFieldDefinition } from '../types/contact';
import { emptyForm, inputFromForm, isRealPastDate, phoneIsValid, validateForm, type FormValues } from './contactForm';

const today = new Date('2026-03-10T12:00:00Z');
const form = (over: Partial<FormValues> = {}): FormValues => ({ ...emptyForm('MYR'), firstName: 'Siti', ...over });
const choice: CustomFieldDefinition = {
  id: 'f1', fieldKey: 'tier', label: 'Tier', fieldType: 'single_select', options: ['Gold', 'Silver'], sortOrder: 1, isActive: true,
};

describe('phoneIsValid follows the back end rule', () => {
  it.each([
    ['+60 (12) 345-6789', true],
    ['0060 12 345 6789', true], // "00" prefix: its zeros are dropped
    ['+0060123456789', false], // only a text starting with "00" drops zeros
    ['1234567', false], // 7 digits
    ['1234567890123456', false], // 16 digits
    ['012345678', false], // starts with 0
    ['+60 12 345 678x', false],
    ['   ', false],
  ])('%s → %s', (phone, ok) => {
    expect(phoneIsValid(phone)).toBe(ok);
  });
});

describe('isRealPastDate', () => {
  it.each([
    ['2026-03-10', true],
    ['2026-03-11', false],
    ['2023-02-29', false],
    ['2024-02-29', true],
    ['1990-1-01', false],
  ])('%s → %s', (text, ok) => {
    expect(isRealPastDate(text, today)).toBe(ok);
  });
});

describe('validateForm names the field at fault', () => {
  it.each<[string, Partial<FormValues>, string, string]>([
    ['no name, e-mail or phone', { firstName: '' }, 'firstName', 'contacts.validation.name'],
    ['custom name left blank', { displayNameCustom: true }, 'displayName', 'contacts.validation.displayName'],
    ['e-mail with two @', { email: 'a@b@c.com' }, 'email', 'contacts.validation.email'],
    ['country without code', { countryName: 'Malaysia' }, 'countryCode', 'contacts.validation.countryPair'],
    ['code without country', { countryCode: 'MY' }, 'countryName', 'contacts.validation.countryPair'],
    ['three-letter language code', { preferredLanguage: 'Malay', languageCode: 'msa' }, 'languageCode', 'contacts.validation.twoLetters'],
    ['currency of two letters', { currencyCode: 'RM' }, 'currencyCode', 'contacts.validation.currency'],
    ['amount with text', { lifetimeValue: '12 ringgit' }, 'lifetimeValue', 'contacts.validation.amount'],
    ['first name over 80', { firstName: 'x'.repeat(81) }, 'firstName', 'contacts.validation.tooLong'],
    ['choice not offered', { custom: { f1: 'Bronze' } }, 'custom.f1', 'contacts.validation.choice'],
  ])('%s', (_name, over, field, key) => {
    const errors = validateForm(form(over), [choice], today);
    expect(Object.keys(errors)).toEqual([field]);
    expect(errors[field]?.key).toBe(key);
  });

  it('accepts a complete, valid form', () => {
    const valid = form({ email: 'siti@example.com', phone: '+60123456789', countryName: 'Malaysia', countryCode: 'my', birthday: '1990-01-31', lifetimeValue: '-5.25', custom: { f1: 'Gold' } });
    expect(validateForm(valid, [choice], today)).toEqual({});
  });
});

describe('inputFromForm', () => {
  it.each([
    ['120.5', 'MYR', 12050],
    ['-5,25', 'MYR', -525],
    ['0.1', 'MYR', 10],
    ['1500', 'JPY', 1500], // no minor unit
    ['', 'MYR', 0],
  ])('%s %s → %i minor units', (amount, currency, minor) => {
    expect(inputFromForm(form({ lifetimeValue: amount, currencyCode: currency }), []).lifetimeValueMinor).toBe(minor);
  });

  it('builds the display name, upper-cases codes and leaves blank optional texts out', () => {
    const input = inputFromForm(form({ lastName: ' Aminah ', countryName: 'Malaysia', countryCode: 'my', languageCode: 'MS', currencyCode: 'myr' }), []);
    expect(input).toMatchObject({ displayName: 'Siti Aminah', countryCode: 'MY', languageCode: 'ms', currencyCode: 'MYR' });
    expect('phone' in input && input.phone !== undefined).toBe(false);
    expect(input.birthday).toBeUndefined();
  });
});
