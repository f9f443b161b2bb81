// The content of a Meta template: variable format, header, body with its variable mapping,
// footer and buttons. It keeps no state: every change hands a new body, configuration or
// attachment id back to the page, never a configuration changed in place.
import { Alert, Button, Fieldset, Group, NativeSelect, Stack, Text, Textarea, TextInput, Title } from '@mantine/core';
import { IconArrowRight, IconPlus } from '@tabler/icons-react';
import {
  convertParameterFormat,
  deriveBodyParameters,
  hasBodyBoundaryVariable,
  knownVariableKeys,
  type MetaButton,
  type MetaTemplateConfig,
  type ParameterFormat,
} from '@/lib/meta-template/model';
import { useTemplateText } from '../hooks/useTemplateText';
import type { EditorAttachment, EditorCustomField } from '../types/editor';
import { MAX_BUTTONS } from './button-types';
import { ButtonRow } from './ButtonRow';
import { CrmValuePicker } from './CrmValuePicker';
import { HeaderSection } from './HeaderSection';
import { HelpFieldset } from './HelpFieldset';

export interface TemplateContentEditorProps {
  body: string;
  config: MetaTemplateConfig;
  /** Active custom field definitions, for the value pickers. */
  customFields: readonly EditorCustomField[];
  /** Reusable attachments, for the media header. */
  attachments: readonly EditorAttachment[];
  /** The selected attachment; empty for none. */
  attachmentId: string;
  onBodyChange: (body: string) => void;
  onConfigChange: (config: MetaTemplateConfig) => void;
  onAttachmentChange: (attachmentId: string) => void;
}

const FORMATTING = [
  { key: 'campaigns.richText.bold', marker: '*' },
  { key: 'campaigns.richText.italic', marker: '_' },
  { key: 'campaigns.richText.strike', marker: '~' },
  { key: 'campaigns.richText.monospace', marker: '```' },
] as const;

export function TemplateContentEditor(props: TemplateContentEditorProps) {
  const { body, config, customFields, attachments, attachmentId } = props;
  const { onBodyChange, onConfigChange, onAttachmentChange } = props;
  const { t } = useTemplateText();
  const known = knownVariableKeys(customFields.map((field) => field.fieldKey));

  const changeBody = (next: string) => {
    onBodyChange(next);
    onConfigChange({ ...config, bodyParameters: deriveBodyParameters(next, config.bodyParameters, known) });
  };
  const addVariable = () => {
    const n = config.bodyParameters.length + 1;
    const name = config.parameterFormat === 'numbered' ? String(n) : `variable_${n}`;
    changeBody(`${body}${body === '' ? '' : ' '}{{${name}}}`);
  };
  const changeFormat = (format: ParameterFormat) => {
    const converted = convertParameterFormat(body, config.bodyParameters, format, known);
    onBodyChange(converted.body);
    onConfigChange({ ...config, parameterFormat: format, bodyParameters: converted.bodyParameters });
  };
  const setButtons = (buttons: MetaButton[]) => onConfigChange({ ...config, buttons });
  const boundary = hasBodyBoundaryVariable(body);

  return (
    <Stack gap="md">
      <Fieldset legend={t('campaigns.variableFormat')}>
        <NativeSelect
          label={t('campaigns.variableFormat')}
          description={t('campaigns.variableFormatHelp')}
          data={[
            { value: 'numbered', label: t('campaigns.variableFormat.numbered') },
            { value: 'named', label: t('campaigns.variableFormat.named') },
          ]}
          value={config.parameterFormat}
          onChange={(event) => changeFormat(event.currentTarget.value as ParameterFormat)}
        />
      </Fieldset>

      <HeaderSection
        header={config.header}
        customFields={customFields}
        attachments={attachments}
        attachmentId={attachmentId}
        onHeaderChange={(header) => onConfigChange({ ...config, header })}
        onAttachmentChange={onAttachmentChange}
      />

      <HelpFieldset legend={t('templates.body')} help={t('campaigns.metaTemplateParametersHelp')}>
        <Group>
          <Button variant="light" size="xs" leftSection={<IconPlus size={14} aria-hidden />} onClick={addVariable}>
            {t('campaigns.addVariable')}
          </Button>
        </Group>
        <Textarea
          label={t('templates.body')}
          required
          rows={9}
          maxLength={4096}
          value={body}
          error={boundary}
          onChange={(event) => changeBody(event.currentTarget.value)}
        />
        {boundary && (
          <Alert color="red" variant="light">
            {t('templates.bodyVariableBoundaryError')}
          </Alert>
        )}
        <Group gap="xs" role="group" aria-label={t('campaigns.richText')}>
          {FORMATTING.map(({ key, marker }) => (
            <Button key={key} variant="default" size="xs" onClick={() => changeBody(`${body}${marker}${t(key)}${marker}`)}>
              {t(key)}
            </Button>
          ))}
        </Group>
        {config.bodyParameters.length > 0 && (
          <Stack gap="xs">
            <Title order={3}>{t('templates.mappingTitle')}</Title>
            <Text size="sm" c="dimmed">
              {t('templates.mappingLocalOnly')}
            </Text>
            {config.bodyParameters.map((parameter, index) => (
              <Group key={`${index}-${parameter.key}`} align="flex-end" wrap="nowrap">
                <TextInput label={t('campaigns.templateVariable')} value={`{{${parameter.key}}}`} readOnly />
                <IconArrowRight size={16} aria-hidden />
                <CrmValuePicker
                  label={`${t('campaigns.valueSource')} {{${parameter.key}}}`}
                  value={parameter.value}
                  customFields={customFields}
                  onChange={(value) =>
                    onConfigChange({
                      ...config,
                      bodyParameters: config.bodyParameters.map((p, i) => (i === index ? { ...p, value } : p)),
                    })
                  }
                />
              </Group>
            ))}
          </Stack>
        )}
      </HelpFieldset>

      <Fieldset legend={t('campaigns.footer.title')}>
        <TextInput
          label={t('campaigns.footer.text')}
          maxLength={60}
          placeholder={t('campaigns.footer.placeholder')}
          value={config.footer}
          onChange={(event) => onConfigChange({ ...config, footer: event.currentTarget.value })}
        />
      </Fieldset>

      <HelpFieldset legend={t('campaigns.buttons.title')} help={t('campaigns.buttons.help')}>
        {config.buttons.map((button, index) => (
          <ButtonRow
            key={index}
            button={button}
            position={index + 1}
            customFields={customFields}
            onChange={(next) => setButtons(config.buttons.map((b, i) => (i === index ? next : b)))}
            onRemove={() => setButtons(config.buttons.filter((_b, i) => i !== index))}
          />
        ))}
        <Group>
          <Button
            variant="light"
            size="xs"
            leftSection={<IconPlus size={14} aria-hidden />}
            disabled={config.buttons.length >= MAX_BUTTONS}
            onClick={() => setButtons([...config.buttons, { type: 'quick_reply', text: '', value: 'reply' }])}
          >
            {t('campaigns.buttons.add')}
          </Button>
        </Group>
      </HelpFieldset>
    </Stack>
  );
}
