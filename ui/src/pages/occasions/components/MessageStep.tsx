// The third step: the approved template of the chosen account, and the preferred-language switch.
import { Button, Card, Group, Stack, Switch, Text, TextInput, UnstyledButton } from '@mantine/core';
import { IconCheck } from '@tabler/icons-react';
import { StatusPill } from '@/components/StatusPill';
import { metaLanguageName } from '@/lib/meta-template/model';
import { usePageText } from '@/lib/use-page-text';
import type { OccasionTemplate, SaveOccasionInput } from '../types/occasion';
import { templatesFor } from './editor-model';

export interface MessageStepProps {
  draft: SaveOccasionInput;
  templates: readonly OccasionTemplate[];
  search: string;
  onSearch: (value: string) => void;
  onChange: (change: Partial<SaveOccasionInput>) => void;
  onOpenTemplates: () => void;
}

export function MessageStep({ draft, templates, search, onSearch, onChange, onOpenTemplates }: MessageStepProps) {
  const { t } = usePageText();
  const ofAccount = templatesFor(templates, draft.accountId, '');
  const shown = templatesFor(templates, draft.accountId, search);

  let list;
  if (draft.accountId === '') list = <Text size="sm">{t('occasions.accountRequired')}</Text>;
  else if (ofAccount.length === 0)
    list = (
      <Card withBorder padding="md">
        <Stack gap="xs" align="flex-start">
          <Text fw={600}>{t('occasions.noApprovedTemplates')}</Text>
          <Text size="sm">{t('occasions.noApprovedTemplatesHelp')}</Text>
          <Button variant="default" onClick={onOpenTemplates}>
            {t('occasions.openTemplates')}
          </Button>
        </Stack>
      </Card>
    );
  else if (shown.length === 0) list = <Text size="sm">{t('occasions.noMatchingTemplates')}</Text>;
  else
    list = (
      <Stack gap="xs">
        {shown.map((template) => {
          const chosen = template.id === draft.defaultTemplateId;
          return (
            <UnstyledButton key={template.id} aria-pressed={chosen} onClick={() => onChange({ defaultTemplateId: template.id })}>
              <Card withBorder padding="sm" bg={chosen ? 'var(--mantine-primary-color-light)' : undefined}>
                <Group justify="space-between" wrap="nowrap">
                  <div>
                    <Text fw={600}>{template.name}</Text>
                    <Text size="sm">{[template.category, metaLanguageName(template.language)].join(' · ')}</Text>
                  </div>
                  <Group gap="xs" wrap="nowrap">
                    <StatusPill tone="success">{t('templates.status.reviewed')}</StatusPill>
                    {chosen ? <IconCheck size={18} aria-hidden /> : null}
                  </Group>
                </Group>
              </Card>
            </UnstyledButton>
          );
        })}
      </Stack>
    );

  return (
    <Stack gap="md">
      <TextInput type="search" aria-label={t('occasions.searchTemplates')} placeholder={t('occasions.searchTemplates')} value={search} onChange={(e) => onSearch(e.currentTarget.value)} />
      {list}
      <Switch
        label={t('occasions.preferredLanguage')}
        description={t('occasions.preferredLanguageHelp')}
        checked={draft.matchPreferredLanguage}
        onChange={(e) => onChange({ matchPreferredLanguage: e.currentTarget.checked })}
      />
    </Stack>
  );
}
