// The editor view of the page: identity, attachment import, the content editor and the actions.
// The form belongs to the page; every change is handed back through `onFormChange`.
import { Button, Group, NativeSelect, Paper, Stack, Text, TextInput, Title } from '@mantine/core';
import { IconUpload } from '@tabler/icons-react';
import { useRef, type FormEvent } from 'react';
import { StatusPill } from '@/components/StatusPill';
import {
  defaultMetaTemplateConfig,
  hasBodyBoundaryVariable,
  META_TEMPLATE_LANGUAGES,
  metaLanguageName,
} from '@/lib/meta-template/model';
import { useTemplateText } from '../hooks/useTemplateText';
import type { CustomFieldDefinition, ReplyTemplateRecord, ReusableAttachment, TemplateForm } from '../types/template';
import { HelpFieldset } from './HelpFieldset';
import { cleanTemplateName, metaStatusOf, metaStatusTone } from './template-form';
import { TemplateContentEditor } from './TemplateContentEditor';

export interface TemplateBusy {
  submitting: boolean;
  saving: boolean;
  importing: boolean;
}

export interface TemplateEditorViewProps {
  form: TemplateForm;
  /** The record the form was made from; none for a new template or before the list reloads. */
  selected: ReplyTemplateRecord | undefined;
  /** Whether a saved template is open (the save button then reads "Update"). */
  hasSelection: boolean;
  busy: TemplateBusy;
  customFields: readonly CustomFieldDefinition[];
  attachments: readonly ReusableAttachment[];
  appId: string;
  onAppIdChange: (appId: string) => void;
  onFormChange: (change: (form: TemplateForm) => TemplateForm) => void;
  onSave: () => void;
  onSubmit: () => void;
  onCancel: () => void;
  onArchive: (record: ReplyTemplateRecord) => void;
  onDelete: (record: ReplyTemplateRecord) => void;
  onImport: () => void;
}

const CATEGORIES = [
  { value: 'MARKETING', key: 'templates.category.marketing' },
  { value: 'UTILITY', key: 'templates.category.utility' },
  { value: 'AUTHENTICATION', key: 'templates.category.authentication' },
];

export function TemplateEditorView(props: TemplateEditorViewProps) {
  const { form, selected, hasSelection, busy, customFields, attachments, appId, onFormChange } = props;
  const { t, formatDate } = useTemplateText();
  const formRef = useRef<HTMLFormElement>(null);
  const linked = Boolean(selected?.metaTemplateId);
  const archived = selected?.archivedAt != null;
  const config = form.metaTemplateConfig ?? defaultMetaTemplateConfig();
  const boundary = hasBodyBoundaryVariable(form.body);
  const working = busy.submitting || busy.saving || busy.importing;
  const headerType = config.header.type;
  const status = metaStatusOf(selected);

  const save = () => {
    // A linked template sends only its mapping, so the form's own constraints do not apply.
    if (!linked && formRef.current && !formRef.current.reportValidity()) return;
    props.onSave();
  };
  const submit = (event: FormEvent) => {
    event.preventDefault();
    props.onSubmit();
  };

  return (
    <Paper component="form" ref={formRef} withBorder p="md" onSubmit={submit} noValidate={false}>
      <Stack gap="md">
        <Group justify="space-between" align="flex-start">
          <div>
            <Title order={2}>{selected ? selected.name : t('templates.newTemplate')}</Title>
            <Text size="sm" c="dimmed">
              {selected ? `${t('templates.updated')} ${formatDate(selected.updatedAt)}` : t('templates.localDraft')}
            </Text>
          </div>
          {selected && (
            <Group gap="xs">
              {!archived && (
                <Button variant="default" onClick={() => props.onArchive(selected)}>
                  {t('templates.archive')}
                </Button>
              )}
              <Button variant="light" color="red" onClick={() => props.onDelete(selected)}>
                {t('common.delete')}
              </Button>
            </Group>
          )}
        </Group>
        <Group gap="xs">
          <Text fw={500}>{form.name || t('templates.newTemplate')}</Text>
          <Text c="dimmed">{metaLanguageName(form.language || 'en_US')}</Text>
          <StatusPill tone={metaStatusTone(status)}>{t(`templates.metaStatus.${status}`)}</StatusPill>
        </Group>

        <HelpFieldset legend={t('templates.nameLanguage')} help={t('templates.nameLanguageHelp')}>
          <TextInput
            label={t('templates.name')}
            placeholder="order_update"
            description={t('templates.metaNameHelp')}
            required
            maxLength={512}
            pattern="[a-z0-9_]+"
            disabled={linked}
            value={form.name}
            onChange={(event) => {
              const name = cleanTemplateName(event.currentTarget.value);
              onFormChange((f) => ({ ...f, name }));
            }}
          />
          <NativeSelect
            label={t('templates.language')}
            description={`${t('templates.metaLanguageCode')}: ${form.language}`}
            disabled={linked}
            data={META_TEMPLATE_LANGUAGES.map((language) => ({ value: language.code, label: language.name }))}
            value={form.language}
            onChange={(event) => {
              const language = event.currentTarget.value;
              onFormChange((f) => ({ ...f, language }));
            }}
          />
          <NativeSelect
            label={t('templates.category')}
            description={t('templates.categoryHelp')}
            data={CATEGORIES.map((category) => ({ value: category.value, label: t(category.key) }))}
            value={form.category}
            onChange={(event) => {
              const category = event.currentTarget.value;
              onFormChange((f) => ({ ...f, category }));
            }}
          />
        </HelpFieldset>

        <Group justify="space-between" wrap="nowrap" align="flex-start">
          <Text size="sm" c="dimmed">
            {t('templates.mediaLibraryHelp')}
          </Text>
          <Button
            variant="default"
            leftSection={<IconUpload size={16} aria-hidden />}
            disabled={working}
            onClick={props.onImport}
          >
            {busy.importing ? t('templates.importing') : t('templates.importAttachment')}
          </Button>
        </Group>

        <TemplateContentEditor
          body={form.body}
          config={config}
          customFields={customFields}
          attachments={attachments}
          attachmentId={form.attachmentId ?? ''}
          onBodyChange={(body) => onFormChange((f) => ({ ...f, body }))}
          onConfigChange={(metaTemplateConfig) => onFormChange((f) => ({ ...f, metaTemplateConfig }))}
          onAttachmentChange={(attachmentId) => onFormChange((f) => ({ ...f, attachmentId }))}
        />

        {(headerType === 'image' || headerType === 'video' || headerType === 'document') && (
          <TextInput
            label={t('templates.metaAppId')}
            inputMode="numeric"
            placeholder="123456789012345"
            pattern="[0-9]{5,32}"
            description={t('templates.metaAppIdHelp')}
            value={appId}
            onChange={(event) => props.onAppIdChange(event.currentTarget.value.replace(/\D/g, ''))}
          />
        )}
        <Text size="sm" c="dimmed">
          {t('templates.localUpdateHelp')}
        </Text>
        <Group justify="flex-end">
          <Button variant="default" onClick={props.onCancel}>
            {t('common.cancel')}
          </Button>
          <Button variant="light" disabled={working || archived} onClick={save}>
            {busy.saving ? t('common.saving') : hasSelection ? t('templates.updateMapping') : t('templates.saveDraft')}
          </Button>
          <Button type="submit" disabled={working || archived || boundary}>
            {busy.submitting ? t('templates.submitting') : t('templates.submitToMeta')}
          </Button>
        </Group>
      </Stack>
    </Paper>
  );
}
