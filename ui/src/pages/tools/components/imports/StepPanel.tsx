// A numbered step of the import tab.
import { Badge, Card, Group, Stack, Text, Title } from '@mantine/core';
import { useId, type ReactNode } from 'react';

interface StepPanelProps {
  step: number;
  title: string;
  help: string;
  children: ReactNode;
}

export function StepPanel({ step, title, help, children }: StepPanelProps) {
  const headingId = useId();
  return (
    <Card withBorder padding="md" component="section" aria-labelledby={headingId}>
      <Stack gap="md">
        <Group gap="sm" wrap="nowrap" align="flex-start">
          <Badge size="lg" circle aria-hidden>
            {step}
          </Badge>
          <div>
            <Title order={3} size="h4" id={headingId}>
              {title}
            </Title>
            <Text size="sm" c="dimmed">
              {help}
            </Text>
          </div>
        </Group>
        {children}
      </Stack>
    </Card>
  );
}
