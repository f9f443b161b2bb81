// Step 3: the Reviewed Meta template the campaign sends, with a preview of the chosen one.
import { Alert, Badge, Grid, Group, Loader, Paper, Radio, ScrollArea, Stack, Text, TextInput } from '@mantine/core';
import { IconAlertTriangle, IconSearch } from '@tabler/icons-react';
import { useDeferredValue, useState } from 'react';
import { metaLanguageName } from '@/lib/meta-template/model';
import { usePageText } from '@/lib/use-page-text';
import type { WizardState } from '../draft';
import type { WizardTemplate } from '../types';
import { MessageBubble } from './MessageBubble';

const MEDIA_HEADERS = new Set(['image', 'video', 'document']);

/** The reviewed templates whose name, language code or language name holds the search. */
export function reviewedTemplates(templates: readonly WizardTemplate[], search: string, locale: string) {
  const needle = search.trim().toLocaleLowerCase(locale);
  return templates.filter(
    (template) =>
      template.reviewStatus === 'reviewed' &&
      [template.name, template.language, metaLanguageName(template.language)].some((text) =>
        text.toLocaleLowerCase(locale).includes(needle),
      ),
  );
}

export interface MessageStepProps {
  state: WizardState;
  templates: WizardTemplate[];
  selectedTemplateId: string | null;
  /** The templates are being loaded: the list is not known yet. */
  loading: boolean;
  onChoose: (template: WizardTemplate) => void;
}

export function MessageStep({ state, templates, selectedTemplateId, loading, onChoose }: MessageStepProps) {
  const { t, locale } = usePageText();
  const [search, setSearch] = useState('');
  const deferredSearch = useDeferredValue(search);
  const offered = reviewedTemplates(templates, deferredSearch, locale);
  const chosen = templates.find((template) => template.id === selectedTemplateId);
  const needsMedia = MEDIA_HEADERS.has(state.config.header.type) && state.attachmentId === '';
  return (
    <Stack>
      <Text c="dimmed">{t('campaigns.reviewedTemplateOnly')}</Text>
      <Grid>
        <Grid.Col span={{ base: 12, md: 6 }}>
          <TextInput
            aria-label={t('campaigns.searchTemplates')}
            placeholder={t('campaigns.searchTemplates')}
            leftSection={<IconSearch size={16} />}
            value={search}
            onChange={(event) => setSearch(event.currentTarget.value)}
          />
          <ScrollArea.Autosize mah={420} mt="xs" aria-busy={loading}>
            {loading && offered.length === 0 ? (
              <Loader size="sm" m="md" />
            ) : offered.length === 0 ? (
              <Paper withBorder p="md">
                <Text fw={600}>{t('campaigns.noReviewedTemplates')}</Text>
                <Text size="sm" c="dimmed">
                  {t('campaigns.noReviewedTemplatesHelp')}
                </Text>
              </Paper>
            ) : (
              <Radio.Group
                value={selectedTemplateId ?? ''}
                onChange={(id) => {
                  const template = templates.find((candidate) => candidate.id === id);
                  if (template) onChoose(template);
                }}
              >
                <Stack gap={6}>
                  {offered.map((template) => (
                    <Radio.Card key={template.id} value={template.id} p="sm" radius="md" aria-label={template.name}>
                      <Group justify="space-between" wrap="nowrap">
                        <Group gap="xs" wrap="nowrap">
                          <Radio.Indicator />
                          <Text fw={600}>{template.name}</Text>
                        </Group>
                        <Group gap={4}>
                          <Badge size="sm" color="green" variant="light">
                            {t('templates.status.reviewed')}
                          </Badge>
                          <Badge size="sm" variant="outline">
                            {metaLanguageName(template.language)}
                          </Badge>
                        </Group>
                      </Group>
                      <Text size="sm" c="dimmed" lineClamp={2}>
                        {template.body}
                      </Text>
                    </Radio.Card>
                  ))}
                </Stack>
              </Radio.Group>
            )}
          </ScrollArea.Autosize>
        </Grid.Col>
        <Grid.Col span={{ base: 12, md: 6 }}>
          {chosen ? (
            <Stack gap="xs">
              <Group gap={6}>
                <Text fw={600}>{chosen.name}</Text>
                <Text size="sm" c="dimmed">
                  {metaLanguageName(chosen.language)}
                </Text>
                <Badge size="sm" color="green" variant="light">
                  {t('templates.status.reviewed')}
                </Badge>
              </Group>
              <MessageBubble body={state.messageBody} config={state.config} attachmentName={chosen.attachment?.fileName ?? null} />
              {needsMedia ? (
                <Alert color="yellow" icon={<IconAlertTriangle size={16} />}>
                  {t('campaigns.templateMediaRequired')}
                </Alert>
              ) : null}
            </Stack>
          ) : (
            <Paper withBorder p="md">
              <Text fw={600}>{t('campaigns.selectReviewedTemplate')}</Text>
              <Text size="sm" c="dimmed">
                {t('campaigns.selectReviewedTemplateHelp')}
              </Text>
            </Paper>
          )}
        </Grid.Col>
      </Grid>
    </Stack>
  );
}
