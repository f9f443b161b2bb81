import { describe, expect, it } from 'vitest';
import { customField, session, staged } from '../../test/importBackend';
import { fieldKeyFromHeader, initialMapping, rowErrorText, sessionStatusKey, startCount, unmappedHeaders } from './import-mapping';

describe('field keys from column headers', () => {
  it.each([
    ['Loyalty Tier', 'loyalty_tier'],
    ['2nd Phone #', 'field_nd_phone'],
    ['Città', 'citt'],
    ['  __Mixed--Case__  ', 'mixed_case'],
    ['#!%', ''],
    ['123', 'field_'],
    ['a'.repeat(45), 'a'.repeat(40)],
  ])('%j becomes %j', (header, key) => {
    expect(fieldKeyFromHeader(header)).toBe(key);
  });
});

describe('the mapping a staging starts with', () => {
  it('adds an active custom field whose prefixed key is itself a header', () => {
    const stagedImport = staged(['Name', 'custom:vip', 'custom:gone'], { first_name: 'Name' });
    expect(initialMapping(stagedImport, [customField('vip', 'VIP')])).toEqual({
      first_name: 'Name',
      'custom:vip': 'custom:vip',
    });
  });

  it('counts a target set back to not mapped as leaving its header unmapped', () => {
    expect(unmappedHeaders(['Name', 'Phone', 'Notes'], { first_name: 'Name', phone: '' })).toEqual(['Phone', 'Notes']);
  });
});

describe('the rows a start writes', () => {
  it.each([
    ['skip', 10, 50, 10],
    ['update', 10, 50, 60],
    ['skip', 120, 0, 120],
    ['skip', 0, 50, 0],
  ] as const)('under %s with %i valid and %i existing rows: %i', (policy, validRows, existingRows, count) => {
    expect(startCount(session({ validRows, existingRows }), policy)).toBe(count);
  });
});

it('shows an unknown session status as failed and spells out error codes', () => {
  expect(sessionStatusKey('importing')).toBe('imports.session.importing');
  expect(sessionStatusKey('exploded')).toBe('imports.session.failed');
  expect(rowErrorText('PHONE_REQUIRED')).toBe('Phone number is required');
  expect(rowErrorText('INVALID_EMAIL_FORMAT')).toBe('INVALID EMAIL FORMAT');
});
