// The CRM value picker: a contact field, a custom field or a fixed text. A value that matches no
// option shows "Custom text" with a field holding the value.
import { NativeSelect, Stack, TextInput } from '@mantine/core';
import { CONTACT_FIELD_KEYS } from '@/lib/meta-template/model';
import { useTemplateText } from '../hooks/useTemplateText';
import type { EditorCustomField } from '../types/editor';

/** The catalogue key of a contact key's label: first_name → campaigns.crmField.firstName. */
export const crmFieldLabelKey = (key: string) =>
  `campaigns.crmField.${key.replace(/_([a-z])/g, (_m, c: string) => c.toUpperCase())}`;

export interface CrmValuePickerProps {
  /** The visible label and the accessible name of the drop-down. */
  label: string;
  value: string;
  customFields: readonly EditorCustomField[];
  onChange: (value: string) => void;
}

// The "Custom text" option's own value: choosing it empties the value, and an empty value shows it.
const CUSTOM_TEXT = '';

export function CrmValuePicker({ label, value, customFields, onChange }: CrmValuePickerProps) {
  const { t } = useTemplateText();
  const contactOptions = CONTACT_FIELD_KEYS.map((key) => ({ value: `{{${key}}}`, label: t(crmFieldLabelKey(key)) }));
  const customOptions = customFields.map((field) => ({ value: `{{custom.${field.fieldKey}}}`, label: field.label }));
  const matches = [...contactOptions, ...customOptions].some((option) => option.value === value);
  const data = [
    { group: t('campaigns.crmField.contactFields'), items: contactOptions },
    ...(customOptions.length > 0 ? [{ group: t('campaigns.crmField.customFields'), items: customOptions }] : []),
    { value: CUSTOM_TEXT, label: t('campaigns.crmField.customText') },
  ];
  return (
    <Stack gap={4}>
      <NativeSelect
        label={label}
        data={data}
        value={matches ? value : CUSTOM_TEXT}
        onChange={(event) => onChange(event.currentTarget.value)}
      />
      {!matches && (
        <TextInput
          aria-label={`${label}: ${t('campaigns.crmField.customText')}`}
          placeholder={t('campaigns.crmField.customTextPlaceholder')}
          value={value}
          onChange={(event) => onChange(event.currentTarget.value)}
        />
      )}
    </Stack>
  );
}
