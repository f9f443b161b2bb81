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

const fullWidth = { root: { overflow: 'visible', flexShrink: 0 }, label: { overflow: 'visible' } } as const;

export function StatusPill({ children, tone = 'neutral' }: StatusPillProps) {
  return (
    // A status is read whole: the pill keeps its full width instead of ending in an ellipsis.
    <Badge variant="light" color={colours[tone]} data-tone={tone} radius="xl" tt="none" styles={fullWidth}>
      {children}
    </Badge>
  );
}
