// The contact selector and destination field the record and suppress forms share. Choosing a
// contact fills the destination with its phone (or empties it); the destination stays editable.
import { NativeSelect, TextInput } from '@mantine/core';
import { usePageText } from '@/lib/use-page-text';
import type { ConsentContact } from '../types/consent';

export interface ContactDestinationValue {
  contactId: string;
  destination: string;
}

export interface ContactDestinationProps {
  value: ContactDestinationValue;
  contacts: ConsentContact[];
  onChange: (value: ContactDestinationValue) => void;
}

export function ContactDestination({ value, contacts, onChange }: ContactDestinationProps) {
  const { t } = usePageText();
  return (
    <>
      <NativeSelect
        label={t('consent.contact')}
        value={value.contactId}
        onChange={(e) => {
          const contactId = e.currentTarget.value;
          const contact = contacts.find((c) => c.id === contactId);
          onChange({ contactId, destination: contact?.phone ?? '' });
        }}
        data={[{ value: '', label: t('consent.noContact') }, ...contacts.map((c) => ({ value: c.id, label: c.displayName }))]}
      />
      <TextInput
        label={t('consent.destination')}
        placeholder="+60123456789"
        required
        value={value.destination}
        onChange={(e) => onChange({ ...value, destination: e.currentTarget.value })}
      />
    </>
  );
}
