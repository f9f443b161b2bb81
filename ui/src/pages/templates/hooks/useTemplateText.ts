// Translation with placeholders for the templates page; stable while the locale stays.
import { useMemo } from 'react';
import { interpolate } from '@/i18n/format';
import { useI18n } from '@/i18n/I18nProvider';

export function useTemplateText() {
  const { t, formatDate } = useI18n();
  return useMemo(
    () => ({
      t: (key: string) => t(key) ?? key,
      tx: (key: string, values: Record<string, string | number>) => interpolate(t(key) ?? key, values),
      formatDate,
    }),
    [t, formatDate],
  );
}
