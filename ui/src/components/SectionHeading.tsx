import { Group, Text, Title } from '@mantine/core';
import type { ReactNode } from 'react';

export interface SectionHeadingProps {
  title: ReactNode;
  /** The dimmed line under the title. */
  help: ReactNode;
  /** The heading level: 2 for a section of the page, 3 for one inside another. */
  order: 2 | 3;
  /** A mark before the heading, such as an icon or a step number; none by default. */
  icon?: ReactNode;
  /** The heading's id, for a section labelled by it; none by default. */
  id?: string;
  /** More lines under the help, in the same block; none by default. */
  children?: ReactNode;
}

/** The title and help line that open a card or panel, with an optional mark beside them. */
export function SectionHeading({ title, help, order, icon, id, children }: SectionHeadingProps) {
  const heading = (
    <div>
      <Title order={order} size="h4" id={id}>
        {title}
      </Title>
      <Text size="sm" c="dimmed">
        {help}
      </Text>
      {children}
    </div>
  );
  if (icon === undefined) return heading;
  return (
    <Group gap="sm" wrap="nowrap" align="flex-start">
      {icon}
      {heading}
    </Group>
  );
}
