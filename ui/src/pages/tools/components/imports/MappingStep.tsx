// Step 2: one selector per target field, the unknown-columns and existing-contact choices, and
// the validation that prepares the preview.
import { Button, Group, NativeSelect, SimpleGrid } from '@mantine/core';
import { usePageText } from '@/lib/use-page-text';
import type { ImportWorkspaceState } from '../../hooks/use-import-workspace';
import type { ExistingPolicy, StagedImport, UnknownColumnsPolicy } from '../../types/imports';
import { customTarget, STANDARD_TARGETS } from './import-mapping';
import { StepPanel } from './StepPanel';

interface MappingStepProps {
  staged: StagedImport;
  workspace: ImportWorkspaceState;
}

export function MappingStep({ staged, workspace }: MappingStepProps) {
  const { t } = usePageText();
  const { mapping, busy } = workspace;
  const options = [{ value: '', label: t('imports.notMapped') }, ...staged.headers.map((h) => ({ value: h, label: h }))];
  const targets = [
    ...STANDARD_TARGETS.map((key) => ({ target: key, label: t(`imports.field.${key}`) })),
    ...workspace.customFields.map((field) => ({
      target: customTarget(field.fieldKey),
      label: `${field.label} (${t('imports.customVariable')})`,
    })),
  ];
  const ready = (mapping.phone ?? '') !== '';
  return (
    <StepPanel step={2} title={t('imports.mapping')} help={t('imports.mappingHelp')}>
      <SimpleGrid cols={{ base: 1, sm: 2, lg: 3 }}>
        {targets.map(({ target, label }) => (
          <NativeSelect
            key={target}
            label={label}
            value={mapping[target] ?? ''}
            data={options}
            onChange={(event) => workspace.setTarget(target, event.currentTarget.value)}
          />
        ))}
      </SimpleGrid>
      <Group align="flex-end">
        <NativeSelect
          label={t('imports.unknownColumns')}
          value={workspace.unknownPolicy}
          onChange={(event) => workspace.setUnknownPolicy(event.currentTarget.value as UnknownColumnsPolicy)}
          data={[
            { value: 'auto_create', label: t('imports.unknownAutoCreate') },
            { value: 'map', label: t('imports.unknownMap') },
            { value: 'reject', label: t('imports.unknownReject') },
          ]}
        />
        <NativeSelect
          label={t('imports.existingPolicy')}
          value={workspace.existingPolicy}
          onChange={(event) => workspace.setExistingPolicy(event.currentTarget.value as ExistingPolicy)}
          data={[
            { value: 'skip', label: t('imports.skip') },
            { value: 'update', label: t('imports.update') },
          ]}
        />
        <Button disabled={busy || !ready} onClick={() => void workspace.validate()}>
          {t('imports.validate')}
        </Button>
      </Group>
    </StepPanel>
  );
}
