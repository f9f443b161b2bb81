// How the chosen template will read on the phone: header, the body with sample values and
// WhatsApp formatting, footer and button texts.
import { Code, Group, Paper, Stack, Text } from '@mantine/core';
import { IconFile, IconMapPin, IconPhoto, IconVideo } from '@tabler/icons-react';
import type { MetaTemplateConfig } from '@/lib/meta-template/model';
import { usePageText } from '@/lib/use-page-text';
import { formatWhatsApp, previewBody, type FormattedRun } from '../body-preview';

const MEDIA_ICONS = { image: IconPhoto, video: IconVideo, document: IconFile } as const;

function Run({ run }: { run: FormattedRun }) {
  switch (run.style) {
    case 'bold':
      return <strong>{run.text}</strong>;
    case 'italic':
      return <em>{run.text}</em>;
    case 'strike':
      return <s>{run.text}</s>;
    case 'mono':
      return <Code>{run.text}</Code>;
    default:
      return <>{run.text}</>;
  }
}

export interface MessageBubbleProps {
  body: string;
  config: MetaTemplateConfig;
  attachmentName: string | null;
}

export function MessageBubble({ body, config, attachmentName }: MessageBubbleProps) {
  const { t } = usePageText();
  const { header } = config;
  const MediaIcon = header.type in MEDIA_ICONS ? MEDIA_ICONS[header.type as keyof typeof MEDIA_ICONS] : null;
  return (
    <Paper withBorder p="sm" radius="md" bg="var(--mantine-color-green-light)" data-testid="message-bubble">
      <Stack gap={6}>
        {header.type === 'text' ? <Text fw={700}>{header.text}</Text> : null}
        {header.type === 'location' ? (
          <Group gap={4}>
            <IconMapPin size={16} />
            <Text size="sm">{header.locationName}</Text>
          </Group>
        ) : null}
        {MediaIcon ? (
          <Group gap={4}>
            <MediaIcon size={16} />
            <Text size="sm">{attachmentName ?? t(`campaigns.header.${header.type}`)}</Text>
          </Group>
        ) : null}
        <div data-testid="body-preview">
          {formatWhatsApp(previewBody(body, config.bodyParameters)).map((line, index) => (
            <Text key={index} size="sm" style={{ minHeight: '1.2em' }}>
              {line.map((run, at) => (
                <Run key={at} run={run} />
              ))}
            </Text>
          ))}
        </div>
        {config.footer ? (
          <Text size="xs" c="dimmed">
            {config.footer}
          </Text>
        ) : null}
        {config.buttons.map((button, index) => (
          <Text key={index} size="sm" ta="center" c="blue" fw={500}>
            {button.text}
          </Text>
        ))}
      </Stack>
    </Paper>
  );
}
