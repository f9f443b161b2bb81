// A row of labelled counts, as the preview and safety steps show them.
import { Paper, SimpleGrid, Text } from '@mantine/core';

export interface Figure {
  label: string;
  value: number;
  highlight?: boolean;
}

export function Figures({ figures, formatNumber }: { figures: Figure[]; formatNumber: (n: number) => string }) {
  return (
    <SimpleGrid cols={{ base: 2, md: 4 }}>
      {figures.map((figure) => (
        <Paper key={figure.label} withBorder p="sm">
          <Text size="xs" c="dimmed">
            {figure.label}
          </Text>
          <Text fw={700} size="lg" c={figure.highlight ? 'orange' : undefined}>
            {formatNumber(figure.value)}
          </Text>
        </Paper>
      ))}
    </SimpleGrid>
  );
}
