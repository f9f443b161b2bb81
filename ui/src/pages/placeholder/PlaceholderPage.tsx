// Stands in for a page whose screens are not built yet: its header and nothing else.
import type { ComponentType } from 'react';
import { PageHeader } from '@/components/PageHeader';
import { useI18n } from '@/i18n/I18nProvider';

export function placeholderFor(titleKey: string): ComponentType {
  return function PlaceholderPage() {
    const { t } = useI18n();
    return <PageHeader title={t(titleKey)} />;
  };
}
