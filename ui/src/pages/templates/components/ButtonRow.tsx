// One button of the template: its type, label and the fields of its type. Every control's
// accessible name carries the button's position.
import { ActionIcon, Group, NativeSelect, Paper, Stack, TextInput } from '@mantine/core';
import { IconTrash } from '@tabler/icons-react';
import { buttonUrlType, type ButtonType, type MetaButton, type UrlType } from '@/lib/meta-template/model';
import { useTemplateText } from '../hooks/useTemplateText';
import type { EditorCustomField } from '../types/editor';
import { BUTTON_TYPES, buttonOfType } from './button-types';
import { CrmValuePicker } from './CrmValuePicker';

export interface ButtonRowProps {
  button: MetaButton;
  /** 1 for the first button. */
  position: number;
  customFields: readonly EditorCustomField[];
  onChange: (button: MetaButton) => void;
  onRemove: () => void;
}

const VALUE_FIELDS: Partial<Record<ButtonType, { title: string; placeholder?: string; hint?: string; max?: number }>> = {
  quick_reply: { title: 'campaigns.buttons.payload', placeholder: 'campaigns.buttons.payload' },
  phone_number: { title: 'campaigns.buttons.phoneValue' },
  voice_call: {
    title: 'campaigns.buttons.callPayload',
    placeholder: 'campaigns.buttons.callPayloadPlaceholder',
    hint: 'campaigns.buttons.callHelp',
  },
  copy_code: { title: 'campaigns.buttons.offerCode', hint: 'campaigns.buttons.copyCodeHelp', max: 20 },
  flow: {
    title: 'campaigns.buttons.flowToken',
    placeholder: 'campaigns.buttons.flowTokenPlaceholder',
    hint: 'campaigns.buttons.flowHelp',
  },
};

// Example values that are no one's text to translate.
const LITERAL_PLACEHOLDERS: Partial<Record<ButtonType, string>> = { phone_number: '+60123456789', copy_code: 'SAVE20' };

export function ButtonRow({ button, position, customFields, onChange, onRemove }: ButtonRowProps) {
  const { t } = useTemplateText();
  const named = (key: string) => `${t(key)} ${position}`;
  const set = (change: Partial<MetaButton>) => onChange({ ...button, ...change });
  const urlType = buttonUrlType(button);
  const valueField = VALUE_FIELDS[button.type];
  return (
    <Paper withBorder p="sm">
      <Stack gap="xs">
        <Group align="flex-end" wrap="wrap">
          <NativeSelect
            label={t('campaigns.buttons.type')}
            aria-label={named('campaigns.buttons.type')}
            data={BUTTON_TYPES.map(({ type, labelKey }) => ({ value: type, label: t(labelKey) }))}
            value={button.type}
            onChange={(event) => onChange(buttonOfType(event.currentTarget.value as ButtonType, t))}
          />
          <TextInput
            label={t('campaigns.buttons.label')}
            aria-label={named('campaigns.buttons.label')}
            maxLength={button.type === 'voice_call' ? 20 : 25}
            disabled={button.type === 'copy_code'}
            value={button.text}
            onChange={(event) => set({ text: event.currentTarget.value })}
          />
          <ActionIcon variant="subtle" color="red" aria-label={named('common.delete')} onClick={onRemove}>
            <IconTrash size={16} aria-hidden />
          </ActionIcon>
        </Group>
        {button.type === 'url' && (
          <>
            <NativeSelect
              label={t('campaigns.buttons.urlType')}
              aria-label={named('campaigns.buttons.urlType')}
              data={[
                { value: 'static', label: t('campaigns.buttons.static') },
                { value: 'dynamic', label: t('campaigns.buttons.dynamic') },
              ]}
              value={urlType}
              onChange={(event) => set({ urlType: event.currentTarget.value as UrlType, value: '' })}
            />
            <TextInput
              label={t('campaigns.buttons.websiteUrl')}
              aria-label={named('campaigns.buttons.websiteUrl')}
              placeholder={urlType === 'dynamic' ? 'https://example.com/order/{{1}}' : 'https://example.com'}
              description={t(urlType === 'dynamic' ? 'campaigns.buttons.dynamicHelp' : 'campaigns.buttons.staticHelp')}
              value={button.url ?? (urlType === 'static' ? button.value : '')}
              onChange={(event) => {
                const url = event.currentTarget.value;
                set(urlType === 'static' ? { url, value: url } : { url });
              }}
            />
            {urlType === 'dynamic' && (
              <CrmValuePicker
                label={named('campaigns.buttons.urlValue')}
                value={button.value}
                customFields={customFields}
                onChange={(value) => set({ value })}
              />
            )}
          </>
        )}
        {valueField && (
          <TextInput
            label={t(valueField.title)}
            aria-label={button.type === 'quick_reply' ? named('campaigns.buttons.value') : named(valueField.title)}
            placeholder={valueField.placeholder ? t(valueField.placeholder) : LITERAL_PLACEHOLDERS[button.type]}
            description={valueField.hint ? t(valueField.hint) : undefined}
            maxLength={valueField.max}
            value={button.value}
            onChange={(event) => set({ value: event.currentTarget.value })}
          />
        )}
        {button.type === 'voice_call' && (
          <TextInput
            type="number"
            min={1}
            max={43200}
            label={t('campaigns.buttons.ttlMinutes')}
            aria-label={named('campaigns.buttons.ttlMinutes')}
            value={button.ttlMinutes === undefined ? '' : String(button.ttlMinutes)}
            onChange={(event) => {
              const text = event.currentTarget.value;
              const next: MetaButton = { ...button };
              if (text === '') delete next.ttlMinutes;
              else next.ttlMinutes = Number(text);
              onChange(next);
            }}
          />
        )}
        {button.type === 'flow' && <FlowFields button={button} named={named} set={set} />}
      </Stack>
    </Paper>
  );
}

interface FlowFieldsProps {
  button: MetaButton;
  named: (key: string) => string;
  set: (change: Partial<MetaButton>) => void;
}

function FlowFields({ button, named, set }: FlowFieldsProps) {
  const { t } = useTemplateText();
  const action = button.flowAction ?? 'NAVIGATE';
  return (
    <>
      <TextInput
        label={t('campaigns.buttons.flowId')}
        aria-label={named('campaigns.buttons.flowId')}
        inputMode="numeric"
        value={button.flowId ?? ''}
        onChange={(event) => set({ flowId: event.currentTarget.value.replace(/\D/g, '') })}
      />
      <NativeSelect
        label={t('campaigns.buttons.flowAction')}
        aria-label={named('campaigns.buttons.flowAction')}
        data={['NAVIGATE', 'DATA_EXCHANGE']}
        value={action}
        onChange={(event) => set({ flowAction: event.currentTarget.value })}
      />
      {action === 'NAVIGATE' && (
        <TextInput
          label={t('campaigns.buttons.navigateScreen')}
          aria-label={named('campaigns.buttons.navigateScreen')}
          value={button.navigateScreen ?? ''}
          onChange={(event) => set({ navigateScreen: event.currentTarget.value })}
        />
      )}
      <TextInput
        label={t('campaigns.buttons.flowActionData')}
        aria-label={named('campaigns.buttons.flowActionData')}
        placeholder={'{"contact":"{{phone}}"}'}
        value={button.flowActionData ?? '{}'}
        onChange={(event) => set({ flowActionData: event.currentTarget.value })}
      />
    </>
  );
}
