// Step 3: the session's counts, the row filter, the start button, the decision on rows with
// errors, and the first 50 rows of the chosen filter.
import { Alert, Button, Group, NativeSelect, Stack, Text } from '@mantine/core';
import { usePageText } from '@/lib/use-page-text';
import type { ImportWorkspaceState } from '../../hooks/use-import-workspace';
import type { ImportPreview } from '../../types/imports';
import { ROW_FILTERS, startCount } from './import-mapping';
import { PreviewRows } from './PreviewRows';
import { StepPanel } from './StepPanel';

const COUNTS = ['totalRows', 'validRows', 'invalidRows', 'duplicateRows', 'existingRows'] as const;

interface PreviewStepProps {
  preview: ImportPreview;
  workspace: ImportWorkspaceState;
}

export function PreviewStep({ preview, workspace }: PreviewStepProps) {
  const { t, formatNumber } = usePageText();
  const { session } = preview;
  const { busy } = workspace;
  const completed = session.status === 'completed';
  const count = startCount(session, workspace.policySent);
  return (
    <StepPanel step={3} title={t('imports.preview')} help={t('imports.previewHelp')}>
      <Group gap="xl" role="group" aria-label={t('imports.preview')}>
        {COUNTS.map((name) => (
          <div key={name} data-count={name}>
            <Text fw={700} size="xl">
              {formatNumber(session[name])}
            </Text>
            <Text size="sm" c="dimmed">
              {t(`imports.count.${name}`)}
            </Text>
          </div>
        ))}
      </Group>
      <Group align="flex-end" justify="space-between">
        <NativeSelect
          label={t('imports.filter')}
          value={workspace.filter}
          onChange={(event) => workspace.changeFilter(event.currentTarget.value)}
          data={ROW_FILTERS.map((value) => ({ value, label: t(`imports.status.${value}`) }))}
        />
        <Button disabled={busy || completed || count === 0} onClick={() => workspace.start(false)}>
          {completed ? t('imports.completed') : `${t('imports.start')} (${formatNumber(count)})`}
        </Button>
      </Group>
      {session.invalidRows > 0 ? (
        <Alert color="yellow" title={t('imports.rowsHaveErrors').replace('{count}', formatNumber(session.invalidRows))}>
          <Stack gap="sm">
            <Text size="sm">{t('imports.errorDecisionHelp')}</Text>
            <Group>
              <Button variant="default" onClick={workspace.cancelImport}>
                {t('imports.cancelImport')}
              </Button>
              <Button disabled={busy || completed} onClick={() => workspace.start(true)}>
                {t('imports.continueImport')}
              </Button>
            </Group>
          </Stack>
        </Alert>
      ) : null}
      <PreviewRows rows={preview.rows} />
    </StepPanel>
  );
}
