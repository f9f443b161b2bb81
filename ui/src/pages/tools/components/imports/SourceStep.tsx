// The two ways in: a file chosen through the native dialog, or pasted text.
import { Button, Card, Group, SimpleGrid, Stack, Text, Textarea, Title } from '@mantine/core';
import { IconDownload, IconFileSpreadsheet, IconUpload } from '@tabler/icons-react';
import { useState } from 'react';
import { usePageText } from '@/lib/use-page-text';
import { downloadImportTemplate } from '../../api/contact-import';

interface SourceStepProps {
  busy: boolean;
  onChooseFile: () => void;
  onStagePaste: (content: string) => void;
}

export function SourceStep({ busy, onChooseFile, onStagePaste }: SourceStepProps) {
  const { t } = usePageText();
  const [paste, setPaste] = useState('');
  // The template links show nothing, neither their answer nor a failure.
  const template = (format: 'csv' | 'txt') => void downloadImportTemplate(format).catch(() => undefined);
  return (
    <SimpleGrid cols={{ base: 1, md: 2 }}>
      <Card withBorder padding="md">
        <Stack gap="sm">
          <Group gap="xs">
            <IconFileSpreadsheet size={20} aria-hidden />
            <Title order={3} size="h5">{t('imports.file')}</Title>
          </Group>
          <Text size="sm">Import UTF-8 CSV, tab-separated TXT, or XLSX. Phone is the required import field.</Text>
          <Group>
            <Button disabled={busy} onClick={onChooseFile}>
              {t('imports.chooseFile')}
            </Button>
            <Button variant="subtle" leftSection={<IconDownload size={16} aria-hidden />} onClick={() => template('csv')}>
              {' CSV template'}
            </Button>
            <Button variant="subtle" leftSection={<IconDownload size={16} aria-hidden />} onClick={() => template('txt')}>
              {' TXT template'}
            </Button>
          </Group>
        </Stack>
      </Card>
      <Card withBorder padding="md">
        <Stack gap="sm">
          <Textarea
            label={t('imports.paste')}
            placeholder={t('imports.pastePlaceholder')}
            value={paste}
            onChange={(event) => setPaste(event.currentTarget.value)}
            autosize
            minRows={4}
            maxRows={12}
          />
          <Group>
            <Button
              leftSection={<IconUpload size={16} aria-hidden />}
              disabled={busy || paste.trim() === ''}
              onClick={() => onStagePaste(paste)}
            >
              {t('imports.stagePaste')}
            </Button>
          </Group>
        </Stack>
      </Card>
    </SimpleGrid>
  );
}
