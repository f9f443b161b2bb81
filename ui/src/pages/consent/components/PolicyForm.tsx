// The workspace policy for recipients of unknown consent.
import { Alert, Button, Card, Group, NativeSelect, Stack, Text, Title } from '@mantine/core';
import { IconAlertTriangle, IconDeviceFloppy, IconShieldCheck } from '@tabler/icons-react';
import type { FormEvent } from 'react';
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
        <Group gap="sm" wrap="nowrap" align="flex-start">
          <IconShieldCheck size={22} aria-hidden />
          <div>
            <Title order={2} size="h4">
              {t('consent.policyTitle')}
            </Title>
            <Text size="sm" c="dimmed">
              {t('consent.policyHelp')}
            </Text>
          </div>
        </Group>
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
