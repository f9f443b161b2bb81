// A contact line of the membership dialog: initials, name and a second line.
import { Avatar, Group, Stack, Text } from '@mantine/core';
import type { ReactNode } from 'react';
import type { MemberContact } from '../types/tag';

/** The first letters of the first two words of the name, upper-cased. */
export const initials = (name: string) =>
  name
    .split(/\s+/)
    .filter(Boolean)
    .slice(0, 2)
    .map((word) => word.charAt(0).toUpperCase())
    .join('');

/** Whether the member matches the filter text: name, company and phone, ignoring case. */
export function memberMatches(contact: MemberContact, search: string): boolean {
  const needle = search.trim().toLowerCase();
  if (!needle) return true;
  return [contact.displayName, contact.company ?? '', contact.phone ?? ''].join(' ').toLowerCase().includes(needle);
}

export function ContactLine({ contact, lead, trail }: { contact: MemberContact; lead?: ReactNode; trail?: ReactNode }) {
  return (
    <Group gap="sm" wrap="nowrap" justify="space-between" py={4}>
      <Group gap="sm" wrap="nowrap" style={{ minWidth: 0 }}>
        {lead}
        <Avatar size="sm" radius="xl" color="blue" aria-hidden>
          {initials(contact.displayName)}
        </Avatar>
        <Stack gap={0} style={{ minWidth: 0 }}>
          <Text size="sm" fw={500} truncate>
            {contact.displayName}
          </Text>
          <Text size="xs" c="dimmed" truncate>
            {contact.company || contact.phone || ''}
          </Text>
        </Stack>
      </Group>
      {trail}
    </Group>
  );
}
