// Which loaded contacts the picker offers: those that also pass the chosen tags and consent states,
// since picked contacts are still filtered by them on the other side.
import type { WizardContact, WizardTag } from './types';

export function pickableContacts(
  contacts: readonly WizardContact[],
  tags: readonly WizardTag[],
  selectedTagIds: readonly string[],
  selectedConsent: readonly string[],
): WizardContact[] {
  const tagNames = new Set(tags.filter((tag) => selectedTagIds.includes(tag.id)).map((tag) => tag.name));
  return contacts.filter(
    (contact) =>
      (selectedTagIds.length === 0 || (contact.tags ?? []).some((name) => tagNames.has(name))) &&
      (selectedConsent.length === 0 || selectedConsent.includes(contact.consentState ?? '')),
  );
}

/** The avatar's two letters. */
export const initials = (name: string) => Array.from(name).slice(0, 2).join('').toUpperCase();
