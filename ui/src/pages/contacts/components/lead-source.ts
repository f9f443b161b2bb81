// How lead sources read on screen and how a typed name finds one. Built-in sources show the
// translation of their key; every other source its stored name.
import type { LeadSource } from '../types/contact';

type Translate = (key: string) => string;

const builtinKeys: Record<string, string> = {
  whatsapp_inbound: 'leadCapture.source.whatsappInbound',
  manual: 'leadCapture.source.manual',
  import: 'leadCapture.source.import',
};

/** The id of the source a contact gets when none is chosen. */
export const DEFAULT_SOURCE_ID = 'source-manual';

export function sourceLabel(source: LeadSource, t: Translate): string {
  const key = source.sourceKey ? builtinKeys[source.sourceKey] : undefined;
  return key ? t(key) : source.name;
}

/** Whether two names are the same once both are lower-cased in the user's locale. */
export const sameSourceName = (a: string, b: string, locale: string) => a.toLocaleLowerCase(locale) === b.toLocaleLowerCase(locale);

/** The source whose stored or shown name is `name`, ignoring letter case. */
export function findSource(sources: LeadSource[], name: string, locale: string, t: Translate): LeadSource | undefined {
  return sources.find((s) => sameSourceName(s.name, name, locale) || sameSourceName(sourceLabel(s, t), name, locale));
}

/** The text the editor's field opens with for a contact (null when creating). */
export function initialSourceText(
  contact: { sourceId?: string | null; sourceName: string | null } | null,
  sources: LeadSource[],
  t: Translate,
): string {
  const id = contact?.sourceId ?? DEFAULT_SOURCE_ID;
  const active = sources.find((s) => s.id === id);
  if (active) return sourceLabel(active, t);
  return contact?.sourceName ?? '';
}
