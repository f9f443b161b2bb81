// The second step: consent states, tags to include and exclude, and individual contacts.
import { Avatar, Checkbox, Chip, Group, ScrollArea, Stack, Text, TextInput, Title } from '@mantine/core';
import { interpolate } from '@/i18n/format';
import { usePageText } from '@/lib/use-page-text';
import type { OccasionAudienceInput, OccasionContact, OccasionTag } from '../types/occasion';
import { avatarInitials, contactsMatching, toggled } from './editor-model';

export interface RecipientsStepProps {
  audience: OccasionAudienceInput;
  tags: readonly OccasionTag[];
  contacts: readonly OccasionContact[];
  search: string;
  onSearch: (value: string) => void;
  onChange: (audience: OccasionAudienceInput) => void;
}

const CONSENT_CHOICES = ['opted_in', 'unknown'] as const;

export function RecipientsStep({ audience, tags, contacts, search, onSearch, onChange }: RecipientsStepProps) {
  const { t } = usePageText();
  const toggle = (list: keyof OccasionAudienceInput, value: string) => onChange({ ...audience, [list]: toggled(audience[list], value) });
  const chips = (list: 'tagIds' | 'excludedTagIds', labelKey: string, helpKey: string) => (
    <Stack gap={4} role="group" aria-label={t(labelKey)}>
      <Text fw={600}>{t(labelKey)}</Text>
      <Text size="sm">{t(helpKey)}</Text>
      <Group gap="xs">
        {tags.map((tag) => (
          <Chip key={tag.id} size="sm" checked={audience[list].includes(tag.id)} onChange={() => toggle(list, tag.id)}>
            {tag.name}
          </Chip>
        ))}
      </Group>
      {list === 'tagIds' && tags.length === 0 ? <Text size="sm">{t('occasions.noTags')}</Text> : null}
    </Stack>
  );
  const shown = contactsMatching(contacts, search);
  const chosen = audience.contactIds.length;

  return (
    <Stack gap="lg">
      <Stack gap="xs">
        <Title order={3} size="h5">
          {t('occasions.consentEligibility')}
        </Title>
        <Text size="sm">{t('occasions.consentEligibilityHelp')}</Text>
        {CONSENT_CHOICES.map((state) => (
          <Checkbox
            key={state}
            label={t(`occasions.consent.${state}`)}
            description={t(`occasions.consent.${state}Help`)}
            checked={audience.consentStates.includes(state)}
            onChange={() => toggle('consentStates', state)}
          />
        ))}
        <Text size="sm">{t('occasions.optedOutExcluded')}</Text>
      </Stack>
      <Stack gap="sm">
        <Title order={3} size="h5">
          {t('occasions.tagFilters')}
        </Title>
        <Text size="sm">{t('occasions.tagFiltersHelp')}</Text>
        {chips('tagIds', 'occasions.includeTags', 'occasions.includeTagsHelp')}
        {chips('excludedTagIds', 'occasions.excludeTags', 'occasions.excludeTagsHelp')}
      </Stack>
      <Stack gap="xs">
        <Group justify="space-between">
          <Title order={3} size="h5">
            {t('occasions.individualContacts')}
          </Title>
          <Text size="sm" aria-live="polite">
            {chosen > 0 ? interpolate(t('occasions.selected'), { count: chosen }) : t('occasions.allMatching')}
          </Text>
        </Group>
        <Text size="sm">{t('occasions.individualContactsHelp')}</Text>
        <TextInput type="search" aria-label={t('occasions.searchContacts')} placeholder={t('occasions.searchContacts')} value={search} onChange={(e) => onSearch(e.currentTarget.value)} />
        {shown.length === 0 ? (
          <Text size="sm">{t('occasions.noMatchingContacts')}</Text>
        ) : (
          <ScrollArea.Autosize mah={260}>
            <Stack gap={6}>
              {shown.map((contact) => (
                <Checkbox
                  key={contact.id}
                  checked={audience.contactIds.includes(contact.id)}
                  onChange={() => toggle('contactIds', contact.id)}
                  aria-label={contact.displayName}
                  label={
                    <Group gap="xs" wrap="nowrap">
                      <Avatar size="sm" radius="xl" aria-hidden>
                        {avatarInitials(contact.displayName)}
                      </Avatar>
                      <div>
                        <Text size="sm" fw={500}>
                          {contact.displayName}
                        </Text>
                        <Text size="xs">{contact.phone || t('occasions.missingPhone')}</Text>
                      </div>
                    </Group>
                  }
                />
              ))}
            </Stack>
          </ScrollArea.Autosize>
        )}
      </Stack>
    </Stack>
  );
}
