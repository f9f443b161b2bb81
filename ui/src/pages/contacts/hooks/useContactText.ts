// Translation with placeholders for the contacts page. The functions keep their identity
// while the locale stays, so callbacks that depend on them do not re-run on every render.
import { useMemo } from 'react';
import { interpolate } from '@/i18n/format';
import { useI18n } from '@/i18n/I18nProvider';

export function useContactText() {
  const { t, plural, formatNumber } = useI18n();
  return useMemo(
    () => ({
      t: (key: string) => t(key) ?? key,
      tx: (key: string, values: Record<string, string | number> = {}) => interpolate(t(key) ?? key, values),
      /** The form of `base` for `count`, with {count} written in the locale's digits. */
      txn: (base: string, count: number, values: Record<string, string | number> = {}) =>
        interpolate(plural(base, count) ?? base, { ...values, count: formatNumber(count) }),
      formatNumber,
    }),
    [t, plural, formatNumber],
  );
}
