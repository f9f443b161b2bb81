// One input per active custom field, chosen by the field's type.
import { Checkbox, MultiSelect, NumberInput, Select, SimpleGrid, TextInput } from '@mantine/core';
import { useContactText } from '../hooks/useContactText';
import type { CustomFieldDefinition, CustomValue } from '../types/contact';
import type { FormErrors } from './contactForm';

export interface CustomFieldInputsProps {
  fields: CustomFieldDefinition[];
  values: Record<string, CustomValue>;
  errors: FormErrors;
  onChange: (id: string, value: CustomValue) => void;
}

export function CustomFieldInputs({ fields, values, errors, onChange }: CustomFieldInputsProps) {
  const { tx } = useContactText();
  const errorOf = (id: string) => {
    const e = errors[`custom.${id}`];
    return e ? tx(e.key, e.values) : undefined;
  };
  return (
    <SimpleGrid cols={{ base: 1, sm: 2 }}>
      {fields.map((def) => {
        const value = values[def.id] ?? null;
        const common = { label: def.label, error: errorOf(def.id) };
        switch (def.fieldType) {
          case 'number':
            return (
              <NumberInput
                key={def.id}
                {...common}
                value={typeof value === 'number' ? value : ''}
                onChange={(v) => onChange(def.id, typeof v === 'number' ? v : v === '' ? null : Number(v))}
              />
            );
          case 'boolean':
            return (
              <Checkbox
                key={def.id}
                {...common}
                mt="lg"
                checked={value === true}
                onChange={(e) => onChange(def.id, e.currentTarget.checked)}
              />
            );
          case 'date':
            return (
              <TextInput
                key={def.id}
                {...common}
                type="date"
                value={typeof value === 'string' ? value : ''}
                onChange={(e) => onChange(def.id, e.currentTarget.value || null)}
              />
            );
          case 'single_select':
            return (
              <Select
                key={def.id}
                {...common}
                clearable
                data={def.options}
                value={typeof value === 'string' ? value : null}
                onChange={(v) => onChange(def.id, v)}
              />
            );
          case 'multi_select':
            return (
              <MultiSelect
                key={def.id}
                {...common}
                clearable
                data={def.options}
                value={Array.isArray(value) ? value : []}
                onChange={(v) => onChange(def.id, v)}
              />
            );
          default:
            return (
              <TextInput
                key={def.id}
                {...common}
                value={typeof value === 'string' ? value : value === null ? '' : String(value)}
                onChange={(e) => onChange(def.id, e.currentTarget.value)}
              />
            );
        }
      })}
    </SimpleGrid>
  );
}
