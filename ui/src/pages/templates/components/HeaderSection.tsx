// The header of the Meta template: its type and the fields of that type.
import { NativeSelect, SimpleGrid, TextInput } from '@mantine/core';
import { defaultMetaHeader, extractPlaceholders, type HeaderType, type MetaHeader } from '@/lib/meta-template/model';
import { useTemplateText } from '../hooks/useTemplateText';
import type { EditorAttachment, EditorCustomField } from '../types/editor';
import { CrmValuePicker } from './CrmValuePicker';
import { HelpFieldset } from './HelpFieldset';

const HEADER_TYPES: HeaderType[] = ['none', 'text', 'image', 'video', 'document', 'location'];
const LOCATION_FIELDS = ['latitude', 'longitude', 'locationName', 'locationAddress'] as const;

export interface HeaderSectionProps {
  header: MetaHeader;
  customFields: readonly EditorCustomField[];
  attachments: readonly EditorAttachment[];
  attachmentId: string;
  onHeaderChange: (header: MetaHeader) => void;
  onAttachmentChange: (attachmentId: string) => void;
}

/** The header with new text: its first placeholder becomes the parameter, keeping the old value. */
export function headerWithText(header: MetaHeader, text: string): MetaHeader {
  const [first] = extractPlaceholders(text);
  const next: MetaHeader = { ...header, text };
  if (first === undefined) delete next.parameter;
  else next.parameter = { key: first, value: header.parameter?.value ?? '{{first_name}}' };
  return next;
}

export function HeaderSection(props: HeaderSectionProps) {
  const { header, customFields, attachments, attachmentId, onHeaderChange, onAttachmentChange } = props;
  const { t } = useTemplateText();
  const changeType = (type: HeaderType) => {
    if (type === header.type) return;
    onAttachmentChange('');
    onHeaderChange(defaultMetaHeader(type));
  };
  const isMedia = header.type === 'image' || header.type === 'video' || header.type === 'document';
  return (
    <HelpFieldset legend={t('campaigns.header.title')} help={t('campaigns.header.help')}>
      <NativeSelect
        label={t('campaigns.header.type')}
        data={HEADER_TYPES.map((type) => ({ value: type, label: t(`campaigns.header.${type}`) }))}
        value={header.type}
        onChange={(event) => changeType(event.currentTarget.value as HeaderType)}
      />
      {header.type === 'text' && (
        <>
          <TextInput
            label={t('campaigns.header.text')}
            maxLength={60}
            placeholder={t('campaigns.header.textPlaceholder')}
            value={header.text}
            onChange={(event) => onHeaderChange(headerWithText(header, event.currentTarget.value))}
          />
          {header.parameter && (
            <CrmValuePicker
              label={t('campaigns.header.variableValue')}
              value={header.parameter.value}
              customFields={customFields}
              onChange={(value) =>
                onHeaderChange({ ...header, parameter: { key: header.parameter?.key ?? '', value } })
              }
            />
          )}
        </>
      )}
      {header.type === 'location' && (
        <SimpleGrid cols={{ base: 1, sm: 2 }}>
          {LOCATION_FIELDS.map((field) => (
            <TextInput
              key={field}
              label={t(`campaigns.header.${field}`)}
              value={header[field]}
              onChange={(event) => onHeaderChange({ ...header, [field]: event.currentTarget.value })}
            />
          ))}
        </SimpleGrid>
      )}
      {isMedia && (
        <NativeSelect
          label={t('campaigns.attachment')}
          description={t('campaigns.metaTemplateAttachmentHelp')}
          data={[
            { value: '', label: t('campaigns.noAttachment') },
            ...attachments
              .filter((attachment) => attachment.kind === header.type)
              .map((attachment) => ({ value: attachment.id, label: attachment.fileName })),
          ]}
          value={attachmentId}
          onChange={(event) => onAttachmentChange(event.currentTarget.value)}
        />
      )}
    </HelpFieldset>
  );
}
