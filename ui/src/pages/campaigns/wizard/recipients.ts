// Which loaded contacts the picker offers: those that also pass the chosen tags and consent states,
// since picked contacts are still filtered by them on the other side.
export interface PickerContact {
  id: string;
  displayName: string;
  phone: string | null;
  consentState: string | null;
  tags: string[] | null;
}

export interface PickerTag {
  id: string;
  name: string;
  color: string;
}

export function pickableContacts(
  contacts: readonly PickerContact[],
  tags: readonly PickerTag[],
  selectedTagIds: readonly string[],
  selectedConsent: readonly string[],
): PickerContact[] {
  const tagNames = new Set(tags.filter((tag) => selectedTagIds.includes(tag.id)).map((tag) => tag.name));
  return contacts.filter(
    (contact) =>
      (selectedTagIds.length === 0 || (contact.tags ?? []).some((name) => tagNames.has(name))) &&
      (selectedConsent.length === 0 || selectedConsent.includes(contact.consentState ?? '')),
  );
}

/** The avatar's two letters. */
export const initials = (name: string) => Array.from(name).slice(0, 2).join('').toUpperCase();
