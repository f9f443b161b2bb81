import { Text } from '@mantine/core';
import type { ReactNode } from 'react';

export interface FigureProps {
  /** The number, shown in bold. */
  value: ReactNode;
  /** What the number counts, after it. */
  label: ReactNode;
  /** Data attributes for the line, such as the name of the figure. */
  [attribute: `data-${string}`]: string;
}

/** One small line of a row of figures: "12 sent". */
export function Figure({ value, label, ...data }: FigureProps) {
  return (
    <Text size="sm" {...data}>
      <Text span fw={700}>
        {value}
      </Text>{' '}
      {label}
    </Text>
  );
}
