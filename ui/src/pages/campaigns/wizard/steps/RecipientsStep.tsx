// Step 2: who receives the campaign: tags, consent states and, optionally, individual contacts.
// Changing a tag or consent choice clears the picked contacts, since they were picked under it.
import { Avatar, Badge, Checkbox, ColorSwatch, Group, Loader, Paper, ScrollArea, SimpleGrid, Stack, Text, TextInput } from '@mantine/core';
import { IconSearch } from '@tabler/icons-react';
import type { ReactNode } from 'react';
import { usePageText } from '@/lib/use-page-text';
import { CONSENT_STATES, type WizardState } from '../draft';
import { initials, pickableContacts } from '../recipients';
import type { WizardContact, WizardTag } from '../types';

const CONSENT_TONES: Record<string, string> = { opted_in: 'green', opted_out: 'red' };

export interface RecipientsStepProps {
  state: WizardState;
  tags: WizardTag[];
  contacts: WizardContact[];
  contactSearch: string;
  /** The contacts of the current search are being loaded. */
  loadingContacts: boolean;
  onContactSearch: (search: string) => void;
  update: (patch: Partial<WizardState>) => void;
}

const toggled = (list: readonly string[], id: string) => (list.includes(id) ? list.filter((x) => x !== id) : [...list, id]);

interface ChoicePanelProps {
  title: string;
  /** The first box: checked while nothing is chosen, and choosing it clears the choice. */
  allLabel: string;
  chosen: string[];
  options: { id: string; label: ReactNode }[];
  onChange: (chosen: string[]) => void;
}

/** A titled list of boxes of which any number may be chosen; none chosen means all. */
function ChoicePanel({ title, allLabel, chosen, options, onChange }: ChoicePanelProps) {
  return (
    <Paper withBorder p="sm">
      <Text fw={600} mb="xs">
        {title}
      </Text>
      <Stack gap={6}>
        <Checkbox label={allLabel} checked={chosen.length === 0} onChange={() => onChange([])} />
        {options.map((option) => (
          <Checkbox
            key={option.id}
            label={option.label}
            checked={chosen.includes(option.id)}
            onChange={() => onChange(toggled(chosen, option.id))}
          />
        ))}
      </Stack>
    </Paper>
  );
}

export function RecipientsStep({ state, tags, contacts, contactSearch, loadingContacts, onContactSearch, update }: RecipientsStepProps) {
  const { t } = usePageText();
  const offered = pickableContacts(contacts, tags, state.tagIds, state.consentStates);
  return (
    <Stack>
      <Text c="dimmed">{t('campaigns.sourceHelp')}</Text>
      <SimpleGrid cols={{ base: 1, md: 2 }}>
        <ChoicePanel
          title={t('campaigns.source')}
          allLabel={t('campaigns.allTags')}
          chosen={state.tagIds}
          options={tags.map((tag) => ({
            id: tag.id,
            label: (
              <Group gap={6} wrap="nowrap">
                <ColorSwatch color={tag.color} size={12} />
                {tag.name}
              </Group>
            ),
          }))}
          onChange={(tagIds) => update({ tagIds, contactIds: [] })}
        />
        <ChoicePanel
          title={t('campaigns.filterConsent')}
          allLabel={t('campaigns.allConsentStates')}
          chosen={state.consentStates}
          options={CONSENT_STATES.map((consent) => ({ id: consent, label: t(`campaigns.consent.${consent}`) }))}
          onChange={(consentStates) => update({ consentStates, contactIds: [] })}
        />
      </SimpleGrid>
      <Text size="sm" c="dimmed">
        {t('campaigns.filterLogic')}
      </Text>
      <Paper withBorder p="sm">
        <Group justify="space-between" mb={4}>
          <Text fw={600}>{t('campaigns.individualContacts')}</Text>
          <Badge variant="light">{t('campaigns.selected').replace('{count}', String(state.contactIds.length))}</Badge>
        </Group>
        <Text size="sm" c="dimmed" mb="xs">
          {t('campaigns.individualContactsHelp')}
        </Text>
        <TextInput
          aria-label={t('campaigns.searchContacts')}
          placeholder={t('campaigns.searchContacts')}
          leftSection={<IconSearch size={16} />}
          value={contactSearch}
          onChange={(event) => onContactSearch(event.currentTarget.value)}
        />
        <ScrollArea.Autosize mah={320} mt="xs" aria-busy={loadingContacts} style={{ opacity: loadingContacts ? 0.6 : 1 }}>
          {loadingContacts && offered.length === 0 ? (
            <Loader size="sm" m="md" />
          ) : offered.length === 0 ? (
            <Text c="dimmed" size="sm" py="sm">
              {t('campaigns.noMatchingContacts')}
            </Text>
          ) : (
            <Stack gap={4}>
              {offered.map((contact) => (
                <Checkbox
                  key={contact.id}
                  checked={state.contactIds.includes(contact.id)}
                  onChange={() => update({ contactIds: toggled(state.contactIds, contact.id) })}
                  aria-label={contact.displayName}
                  label={
                    <Group gap="sm" wrap="nowrap">
                      <Avatar size="sm" radius="xl">
                        {initials(contact.displayName)}
                      </Avatar>
                      <Text size="sm">{contact.displayName}</Text>
                      <Text size="sm" c="dimmed">
                        {contact.phone ?? ''}
                      </Text>
                      <Badge size="sm" variant="light" color={CONSENT_TONES[contact.consentState ?? ''] ?? 'yellow'}>
                        {t(`campaigns.consent.${contact.consentState ?? 'unknown'}`)}
                      </Badge>
                    </Group>
                  }
                />
              ))}
            </Stack>
          )}
        </ScrollArea.Autosize>
      </Paper>
    </Stack>
  );
}
