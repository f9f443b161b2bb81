// The contact import workspace: the import tab leads from a file or pasted text through the
// mapping and a reviewed preview to a confirmed import job; the duplicates tab merges pairs.
// Its state lives while it is open; what it staged and wrote stays in the database.
import { Alert, Badge, Stack, Tabs, Text, Title } from '@mantine/core';
import { IconAlertTriangle } from '@tabler/icons-react';
import { useState } from 'react';
import { usePageText } from '@/lib/use-page-text';
import { useImportWorkspace } from '../../hooks/use-import-workspace';
import { DuplicateReview } from './DuplicateReview';
import { MappingStep } from './MappingStep';
import { PreviewStep } from './PreviewStep';
import { RecentImports } from './RecentImports';
import { SourceStep } from './SourceStep';

export interface ImportWorkspaceProps {
  /** Called after an import job was started, so the job list loads again. */
  onJobsChanged: () => void;
}

export function ImportWorkspace({ onJobsChanged }: ImportWorkspaceProps) {
  const { t } = usePageText();
  const [tab, setTab] = useState<string | null>('import');
  const workspace = useImportWorkspace(
    {
      pasteLabel: t('imports.pasteLabel'),
      startConfirm: t('imports.startConfirm'),
      missingPhoneConfirm: t('imports.missingPhoneConfirm'),
      mergeConfirm: t('imports.mergeConfirm'),
    },
    onJobsChanged,
  );
  const { staged, preview, busy } = workspace;
  return (
    <Stack component="section" gap="md" aria-labelledby="imports-title" aria-busy={busy || undefined}>
      <div>
        <Title id="imports-title" order={2} size="h3">
          {t('imports.title')}
        </Title>
        <Text c="dimmed">{t('imports.subtitle')}</Text>
      </div>
      {workspace.error ? (
        <Alert color="yellow" role="alert" icon={<IconAlertTriangle size={18} aria-hidden />}>
          {t('imports.error')}
        </Alert>
      ) : null}
      <Tabs value={tab} onChange={setTab} keepMounted>
        <Tabs.List>
          <Tabs.Tab value="import">{t('imports.tab.import')}</Tabs.Tab>
          {/* No count until the pairs have loaded: a 0 would claim there are none. */}
          <Tabs.Tab
            value="duplicates"
            rightSection={workspace.pairsLoaded ? <Badge size="sm" variant="light">{workspace.pairs.length}</Badge> : null}
          >
            {t('imports.tab.duplicates')}
          </Tabs.Tab>
        </Tabs.List>
        <Tabs.Panel value="import" pt="md">
          <Stack gap="md">
            <SourceStep busy={busy} onChooseFile={() => void workspace.stageFile()} onStagePaste={(text) => void workspace.stagePaste(text)} />
            {staged ? <MappingStep staged={staged} workspace={workspace} /> : null}
            {staged && preview ? <PreviewStep preview={preview} workspace={workspace} /> : null}
            <RecentImports sessions={workspace.sessions} />
          </Stack>
        </Tabs.Panel>
        <Tabs.Panel value="duplicates" pt="md">
          <DuplicateReview pairs={workspace.pairs} loaded={workspace.pairsLoaded} busy={busy} onMerge={workspace.merge} />
        </Tabs.Panel>
      </Tabs>
    </Stack>
  );
}
