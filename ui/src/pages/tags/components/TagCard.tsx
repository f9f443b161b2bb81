// One tag: its colour, name, category and usage, with the buttons that act on it.
import { ActionIcon, Badge, Button, Card, ColorSwatch, Group, Stack, Text, Title } from '@mantine/core';
import { IconPencil, IconTrash, IconUsers } from '@tabler/icons-react';
import { usePageText } from '@/lib/use-page-text';
import type { Tag } from '../types/tag';

export interface TagCardProps {
  tag: Tag;
  onMembers: (tag: Tag) => void;
  onEdit: (tag: Tag) => void;
  onDelete: (tag: Tag) => void;
}

export function TagCard({ tag, onMembers, onEdit, onDelete }: TagCardProps) {
  const { t, formatNumber } = usePageText();
  return (
    <Card withBorder padding="md" data-tag-id={tag.id}>
      <Stack gap="xs">
        <Group gap="sm" wrap="nowrap">
          <ColorSwatch color={tag.color} size={20} aria-hidden />
          <Title order={3} size="h5" style={{ overflowWrap: 'anywhere' }}>
            {tag.name}
          </Title>
        </Group>
        <Group justify="space-between" wrap="nowrap">
          <Text size="sm" c="dimmed">
            {tag.category ?? t('collections.uncategorized')}
          </Text>
          <Badge variant="light" color="blue" tt="none">
            {formatNumber(tag.usageCount)}
          </Badge>
        </Group>
        <Group gap="xs" justify="space-between" wrap="nowrap">
          <Button variant="default" size="xs" leftSection={<IconUsers size={14} aria-hidden />} onClick={() => onMembers(tag)}>
            {t('collections.manageContacts')}
          </Button>
          <Group gap={4} wrap="nowrap">
            <ActionIcon
              variant="subtle"
              title={t('collections.edit')}
              aria-label={`${t('collections.edit')} ${tag.name}`}
              onClick={() => onEdit(tag)}
            >
              <IconPencil size={16} aria-hidden />
            </ActionIcon>
            <ActionIcon
              variant="subtle"
              color="red"
              title={t('collections.delete')}
              aria-label={`${t('collections.delete')} ${tag.name}`}
              onClick={() => onDelete(tag)}
            >
              <IconTrash size={16} aria-hidden />
            </ActionIcon>
          </Group>
        </Group>
      </Stack>
    </Card>
  );
}
