// The tools page. The import, export, backup and audit panels come with their features; the job
// queue panel always ends the page.
import { PageHeader } from '@/components/PageHeader';
import { SectionBoundary } from '@/components/section-boundary';
import { useI18n } from '@/i18n/I18nProvider';
import { JobsPanel } from './components/JobsPanel';

export function ToolsPage() {
  const { t } = useI18n();
  return (
    <>
      <PageHeader title={t('nav.tools')} />
      <SectionBoundary>
        <JobsPanel />
      </SectionBoundary>
    </>
  );
}
