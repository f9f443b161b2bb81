import { describe, expect, it } from 'vitest';
import { initials, memberMatches } from './contact-rows';

const member = { id: 'c1', displayName: 'Aisyah binti Rahman', company: 'Kedai Aisyah', phone: '+60123456789' };

describe('member rows', () => {
  it.each([
    ['Aisyah binti Rahman', 'AB'],
    ['  chen  wei  ', 'CW'],
    ['Budi', 'B'],
  ])('initials of %j are %s', (name, expected) => {
    expect(initials(name)).toBe(expected);
  });

  it.each([
    ['', true],
    ['  ', true],
    ['RAHMAN', true],
    ['kedai', true],
    ['3456', true],
    ['rahman kedai', true],
    ['Tan', false],
  ])('the filter %j matches: %s', (search, expected) => {
    expect(memberMatches(member, search)).toBe(expected);
  });

  it('reads a missing company or phone as empty text', () => {
    expect(memberMatches({ ...member, company: null, phone: null }, 'null')).toBe(false);
  });
});
