// The link above a campaigns sub-view that leads back to the list.
import { Anchor, Group } from '@mantine/core';
import { IconArrowLeft } from '@tabler/icons-react';

export function BackLink({ label, onClick }: { label: string; onClick: () => void }) {
  return (
    <Anchor component="button" type="button" onClick={onClick} w="fit-content">
      <Group gap={4}>
        <IconArrowLeft size={16} />
        {label}
      </Group>
    </Anchor>
  );
}
