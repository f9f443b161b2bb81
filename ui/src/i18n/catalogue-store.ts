// The catalogues the window has loaded. English, the default and every locale's fallback, is part
// of the start-up code; the other languages load on first use, each as a module of its own, so
// that a start in English parses none of them.
import { en, type CatalogueKey } from './catalogues/en';

export type { CatalogueKey };
export type Catalogue = Readonly<Record<string, string>>;
export type Locale = 'en' | 'zh-CN' | 'ms-MY';

const loaders: Record<Exclude<Locale, 'en'>, () => Promise<Catalogue>> = {
  'zh-CN': () => import('./catalogues/zh-CN').then((m) => m.zhCN),
  'ms-MY': () => import('./catalogues/ms-MY').then((m) => m.msMY),
};

export const supportedLocales: readonly Locale[] = ['en', 'zh-CN', 'ms-MY'];

const loaded = new Map<string, Catalogue>([['en', en]]);
const loading = new Map<string, Promise<void>>();

/** Whether the locale's texts can be shown now: a locale the app does not know reads as English. */
export function isCatalogueLoaded(locale: string): boolean {
  return loaded.has(locale) || !(locale in loaders);
}

/**
 * Loads the locale's catalogue once; resolves at once for English or an unknown code. A failed
 * load is forgotten, so that the next use asks again; meanwhile the locale reads as English.
 */
export function loadCatalogue(locale: string): Promise<void> {
  if (isCatalogueLoaded(locale)) return Promise.resolve();
  let pending = loading.get(locale);
  if (!pending) {
    pending = loaders[locale as keyof typeof loaders]().then(
      (catalogue) => {
        loaded.set(locale, catalogue);
        loading.delete(locale);
      },
      (error: unknown) => {
        loading.delete(locale);
        throw error;
      },
    );
    loading.set(locale, pending);
  }
  return pending;
}

/** Makes a catalogue that is already at hand available without loading it (the tests' full set). */
export function addCatalogue(locale: Locale, catalogue: Catalogue): void {
  loaded.set(locale, catalogue);
}

/** The locale's catalogue when loaded; English otherwise. */
export function catalogueFor(locale: string): Catalogue {
  return loaded.get(locale) ?? en;
}

/** The text of a key in the locale, else in English, else undefined (shown as no text). */
export function translate(locale: string, key: string): string | undefined {
  return catalogueFor(locale)[key] ?? (en as Catalogue)[key];
}

/** The English text, used where the user's locale may be unknown (the start-up failure screen). */
export const english = (key: string): string | undefined => (en as Catalogue)[key];
