// The tools page: the import card with its workspace below it, then the job queue panel, which
// always ends the page. A started import bumps the panel's change count so the job list reloads.
import { useState } from 'react';
import { PageHeader } from '@/components/PageHeader';
import { SectionBoundary } from '@/components/section-boundary';
import { useI18n } from '@/i18n/I18nProvider';
import { ImportCard } from './components/imports/ImportCard';
import { ImportWorkspace } from './components/imports/ImportWorkspace';
import { JobsPanel } from './components/JobsPanel';

export function ToolsPage() {
  const { t } = useI18n();
  const [importOpen, setImportOpen] = useState(false);
  const [jobChanges, setJobChanges] = useState(0);
  return (
    <>
      <PageHeader title={t('nav.tools')} />
      <SectionBoundary>
        <ImportCard open={importOpen} onToggle={() => setImportOpen((open) => !open)} />
        {importOpen ? (
          <div id="import-workspace">
            <ImportWorkspace onJobsChanged={() => setJobChanges((n) => n + 1)} />
          </div>
        ) : null}
      </SectionBoundary>
      <SectionBoundary>
        <JobsPanel changeCount={jobChanges} />
      </SectionBoundary>
    </>
  );
}
