// Translation with placeholders for the contacts page.
import { useCallback } from 'react';
import { interpolate } from '@/i18n/format';
import { useI18n } from '@/i18n/I18nProvider';

export function useContactText() {
  const { t, formatNumber } = useI18n();
  const tx = useCallback(
    (key: string, values: Record<string, string | number> = {}) => interpolate(t(key) ?? key, values),
    [t],
  );
  return { t: (key: string) => t(key) ?? key, tx, formatNumber };
}
