// A group of the template editor: its legend, a dimmed line of help, then its fields.
import { Fieldset, Stack, Text } from '@mantine/core';
import type { ReactNode } from 'react';

interface HelpFieldsetProps {
  legend: ReactNode;
  help: ReactNode;
  children: ReactNode;
}

export function HelpFieldset({ legend, help, children }: HelpFieldsetProps) {
  return (
    <Fieldset legend={legend}>
      <Stack gap="xs">
        <Text size="sm" c="dimmed">
          {help}
        </Text>
        {children}
      </Stack>
    </Fieldset>
  );
}
