// Report instants in the interface language: medium date with short time, and "Not available"
// for an instant the back end has none of (absent, or written as 0).
import { useMemo } from 'react';
import { usePageText } from '@/lib/use-page-text';

export function useInstantText(): (epochMs: number | null | undefined) => string {
  const { t, locale } = usePageText();
  return useMemo(() => {
    const format = new Intl.DateTimeFormat(locale, { dateStyle: 'medium', timeStyle: 'short' });
    const none = t('common.notAvailable');
    return (epochMs) => (epochMs ? format.format(new Date(epochMs)) : none);
  }, [t, locale]);
}
