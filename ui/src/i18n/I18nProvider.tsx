import { createContext, useContext, useEffect, useMemo, type ReactNode } from 'react';
import { makeDateFormatter, makeNumberFormatter, makePluralKey } from './format';
import { translate } from './catalogue-store';

export interface I18nContextValue {
  locale: string;
  /** The text of a key; undefined when no catalogue holds it. Placeholders are not filled. */
  t: (key: string) => string | undefined;
  /** The text of the form of `base` for `count` (`base.one`, `base.other`, …); placeholders not filled. */
  plural: (base: string, count: number) => string | undefined;
  formatNumber: (value: number) => string;
  /** A point in time, in milliseconds since the Unix epoch, in the locale and date format. */
  formatDate: (epochMs: number) => string;
}

const I18nContext = createContext<I18nContextValue | null>(null);

export interface I18nProviderProps {
  /** Locale code: "en", "zh-CN" or "ms-MY". */
  locale: string;
  /** Date-format preference; `'system'` by default. */
  dateFormat?: string;
  children: ReactNode;
}

export function I18nProvider({ locale, dateFormat = 'system', children }: I18nProviderProps) {
  const value = useMemo<I18nContextValue>(() => {
    const t = (key: string) => translate(locale, key);
    const pluralKey = makePluralKey(locale, (key) => t(key) !== undefined);
    return {
      locale,
      t,
      plural: (base, count) => t(pluralKey(base, count)),
      formatNumber: makeNumberFormatter(locale),
      formatDate: makeDateFormatter(locale, dateFormat),
    };
  }, [locale, dateFormat]);

  useEffect(() => {
    document.documentElement.lang = locale;
    document.documentElement.dir = 'ltr';
  }, [locale]);

  return <I18nContext.Provider value={value}>{children}</I18nContext.Provider>;
}

export function useI18n(): I18nContextValue {
  const value = useContext(I18nContext);
  if (!value) throw new Error('useI18n must be used inside I18nProvider');
  return value;
}
