import { en, type CatalogueKey } from './catalogues/en';
import { msMY } from './catalogues/ms-MY';
import { zhCN } from './catalogues/zh-CN';

export type { CatalogueKey };
export type Catalogue = Readonly<Record<string, string>>;

export const messageCatalogues: Readonly<Record<'en' | 'zh-CN' | 'ms-MY', Catalogue>> = {
  en,
  'zh-CN': zhCN,
  'ms-MY': msMY,
};

export const supportedLocales = Object.keys(messageCatalogues) as Array<keyof typeof messageCatalogues>;

/** The locale's catalogue; a code the app does not know reads as English. */
export function catalogueFor(locale: string): Catalogue {
  return (messageCatalogues as Record<string, Catalogue>)[locale] ?? en;
}

/** The text of a key in the locale, else in English, else undefined (shown as no text). */
export function translate(locale: string, key: string): string | undefined {
  return catalogueFor(locale)[key] ?? (en as Catalogue)[key];
}

/** The English text, used where the user's locale may be unknown (the start-up failure screen). */
export const english = (key: string): string | undefined => (en as Catalogue)[key];
