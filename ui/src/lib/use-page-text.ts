// The catalogue text of a key for a page, falling back to the key itself so that a missing text
// is visible rather than blank. The functions keep their identity while the locale stays.
import { useMemo } from 'react';
import { useI18n } from '@/i18n/I18nProvider';

export function usePageText() {
  const { t, locale, formatNumber, formatDate } = useI18n();
  return useMemo(() => ({ t: (key: string) => t(key) ?? key, locale, formatNumber, formatDate }), [t, locale, formatNumber, formatDate]);
}
