import { describe, expect, it } from 'vitest';
import type { LeadSource } from '../types/contact';
import { findSource, initialSourceText, sourceLabel } from './lead-source';

const texts: Record<string, string> = {
  'leadCapture.source.manual': 'Manual entry',
  'leadCapture.source.import': 'Contact import',
  'leadCapture.source.whatsappInbound': 'WhatsApp inbound',
};
const t = (key: string) => texts[key] ?? key;
const sources: LeadSource[] = [
  { id: 'source-manual', name: 'Manual', sourceKey: 'manual' },
  { id: 'source-import', name: 'Import', sourceKey: 'import' },
  { id: 'src-expo', name: 'Expo', sourceKey: null },
  { id: 'src-istanbul', name: 'istanbul fair', sourceKey: null },
];

describe('lead sources by name', () => {
  it('shows built-ins by their key and every other source by its stored name', () => {
    expect(sources.map((s) => sourceLabel(s, t))).toEqual(['Manual entry', 'Contact import', 'Expo', 'istanbul fair']);
  });

  it.each([
    ['the shown name of a built-in, in other letters', 'manual ENTRY', 'en', 'source-manual'],
    ['the stored name of a built-in', 'MANUAL', 'en', 'source-manual'],
    ['a custom source in other letters', 'eXPO', 'en', 'src-expo'],
    ['a name lower-cased by the user\u2019s locale', 'İSTANBUL fair', 'tr', 'src-istanbul'],
    ['the same name lower-cased by another locale', 'İSTANBUL fair', 'en', undefined],
    ['no source of that name', 'Website', 'en', undefined],
  ])('finds %s', (_case, name, locale, id) => {
    expect(findSource(sources, name, locale, t)?.id).toBe(id);
  });

  it.each([
    ['a new contact opens with the manual source', null, 'Manual entry'],
    ['an active source shows its shown name', { sourceId: 'src-expo', sourceName: 'Expo' }, 'Expo'],
    ['an archived source shows the name the contact carries', { sourceId: 'src-old', sourceName: 'Trade fair' }, 'Trade fair'],
    ['an unknown source without a name leaves the field empty', { sourceId: 'src-old', sourceName: null }, ''],
  ])('%s', (_case, contact, text) => {
    expect(initialSourceText(contact, sources, t)).toBe(text);
  });
});
