import { PageHeader } from '@/components/PageHeader';
import { useI18n } from '@/i18n/I18nProvider';

export function DashboardPage() {
  const { t } = useI18n();
  return <PageHeader title={t('nav.dashboard')} />;
}
