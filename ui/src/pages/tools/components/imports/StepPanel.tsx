// A numbered step of the import tab.
import { Badge, Card, Stack } from '@mantine/core';
import { useId, type ReactNode } from 'react';
import { SectionHeading } from '@/components/SectionHeading';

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
        <SectionHeading
          order={3}
          id={headingId}
          title={title}
          help={help}
          icon={
            <Badge size="lg" circle aria-hidden>
              {step}
            </Badge>
          }
        />
        {children}
      </Stack>
    </Card>
  );
}
