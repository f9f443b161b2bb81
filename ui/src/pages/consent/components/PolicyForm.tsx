// The workspace policy for recipients of unknown consent.
import { Alert, Button, Card, Group, NativeSelect, Stack } from '@mantine/core';
import { IconAlertTriangle, IconDeviceFloppy, IconShieldCheck } from '@tabler/icons-react';
import type { FormEvent } from 'react';
import { SectionHeading } from '@/components/SectionHeading';
import { usePageText } from '@/lib/use-page-text';
import { policies, type UnknownConsentPolicy } from '../types/consent';

export interface PolicyFormProps {
  policy: UnknownConsentPolicy;
  busy: boolean;
  onChange: (policy: UnknownConsentPolicy) => void;
  onSubmit: () => void;
}

export function PolicyForm({ policy, busy, onChange, onSubmit }: PolicyFormProps) {
  const { t } = usePageText();
  const submit = (event: FormEvent) => {
    event.preventDefault();
    if (!busy) onSubmit();
  };
  return (
    <Card withBorder padding="md" component="form" onSubmit={submit}>
      <Stack gap="sm">
        <SectionHeading
          order={2}
          title={t('consent.policyTitle')}
          help={t('consent.policyHelp')}
          icon={<IconShieldCheck size={22} aria-hidden />}
        />
        <NativeSelect
          label={t('consent.unknownPolicy')}
          value={policy}
          onChange={(e) => onChange(e.currentTarget.value as UnknownConsentPolicy)}
          data={policies.map((p) => ({ value: p, label: t(`consent.policy.${p}`) }))}
        />
        <Alert color="yellow" icon={<IconAlertTriangle size={18} aria-hidden />}>
          {t('consent.guardrailHelp')}
        </Alert>
        <Group>
          <Button type="submit" leftSection={<IconDeviceFloppy size={16} aria-hidden />} disabled={busy}>
            {busy ? t('common.saving') : t('common.save')}
          </Button>
        </Group>
      </Stack>
    </Card>
  );
}
