// The import tool's card on the tools page: what it does, the notes every tool card shares, and
// the button that opens or closes the workspace.
import { Badge, Button, Card, Group, Stack, Text, Title } from '@mantine/core';
import { IconUpload } from '@tabler/icons-react';
import { usePageText } from '@/lib/use-page-text';

const NOTES = ['tools.untrusted', 'tools.staging', 'tools.recovery'] as const;

interface ImportCardProps {
  open: boolean;
  onToggle: () => void;
}

export function ImportCard({ open, onToggle }: ImportCardProps) {
  const { t } = usePageText();
  return (
    <Card withBorder padding="md" maw={480}>
      <Stack gap="sm">
        <Group gap="sm" wrap="nowrap">
          <IconUpload size={24} aria-hidden />
          <Title order={2} size="h4">
            {t('tools.import')}
          </Title>
        </Group>
        <Text size="sm">{t('tools.importDetail')}</Text>
        <Group gap={6}>
          {NOTES.map((key) => (
            <Badge key={key} variant="light" color="gray" tt="none">
              {t(key)}
            </Badge>
          ))}
        </Group>
        <Button fullWidth aria-expanded={open} aria-controls={open ? 'import-workspace' : undefined} onClick={onToggle}>
          {open ? t('imports.close') : t('imports.open')}
        </Button>
      </Stack>
    </Card>
  );
}
