import { Badge } from '@mantine/core';
import type { ReactNode } from 'react';

export type Tone = 'neutral' | 'success' | 'warning' | 'danger' | 'info';

const colours: Record<Tone, string> = {
  neutral: 'gray',
  success: 'green',
  warning: 'yellow',
  danger: 'red',
  info: 'blue',
};

export interface StatusPillProps {
  children: ReactNode;
  /** `'neutral'` by default. */
  tone?: Tone;
}

export function StatusPill({ children, tone = 'neutral' }: StatusPillProps) {
  return (
    <Badge variant="light" color={colours[tone]} data-tone={tone} radius="xl" tt="none">
      {children}
    </Badge>
  );
}
