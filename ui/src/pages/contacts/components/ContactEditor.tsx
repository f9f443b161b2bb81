// The create and edit form: every member of the contact input, checked field by field before
// anything is sent. A refused save shows the error's translated message and keeps the form open.
import { Alert, Autocomplete, Button, Checkbox, Divider, Group, Modal, Select, SimpleGrid, Stack, Text, Textarea, TextInput, Title } from '@mantine/core';
import { useEffect, useRef, useState, type FormEvent } from 'react';
import { useI18n } from '@/i18n/I18nProvider';
import { focusFirstError } from '@/lib/focus-first-error';
import { messageKeyText } from '@/lib/errorDisplay';
import { createContact } from '../api/create-contact';
import { saveLeadSource } from '../api/save-lead-source';
import { updateContact } from '../api/update-contact';
import { useContactText } from '../hooks/useContactText';
import { consentStates, type ContactRecord, type CustomFieldDefinition, type LeadSource } from '../types/contact';
import { consentKey } from './ContactTable';
import { emptyForm, formFromRecord, inputFromForm, validateForm, type FormErrors, type FormValues } from './contactForm';
import { CustomFieldInputs } from './CustomFieldInputs';
import { findSource, initialSourceText, sameSourceName, sourceLabel } from './lead-source';

export interface ContactEditorProps {
  /** Whether the dialog is shown. */
  opened: boolean;
  /** The contact being edited; null creates a new one. */
  contact: ContactRecord | null;
  /** Active custom field definitions, in their order. */
  fields: CustomFieldDefinition[];
  sources: LeadSource[];
  /** Currency of a new contact, from the preferences. */
  currency: string;
  onClose: () => void;
  onSaved: (saved: ContactRecord) => void;
  /** Asks the user a question; closing with changes asks before discarding them. Closes at once by default. */
  ask?: (text: string) => Promise<boolean>;
}

type TextField = Exclude<keyof FormValues, 'displayNameCustom' | 'allowDuplicate' | 'custom' | 'consentState'>;

export function ContactEditor({ opened, contact, fields, sources, currency, onClose, onSaved, ask }: ContactEditorProps) {
  const { t, tx } = useContactText();
  const [values, setValues] = useState<FormValues>(() => emptyForm(currency));
  const [errors, setErrors] = useState<FormErrors>({});
  const [failure, setFailure] = useState<string | null>(null);
  const [saving, setSaving] = useState(false);
  const [opening, setOpening] = useState<FormValues>(() => emptyForm(currency));
  const [refusals, setRefusals] = useState(0);
  const form = useRef<HTMLFormElement>(null);
  const failureLine = useRef<HTMLDivElement>(null);
  const { locale } = useI18n();
  const [sourceText, setSourceText] = useState('');
  const [openingSource, setOpeningSource] = useState('');
  const [sourceError, setSourceError] = useState<string | undefined>();
  // Sources this editor created: a contact save that failed after one was made reuses it next time.
  const [created, setCreated] = useState<LeadSource[]>([]);
  const latestSources = useRef(sources);
  latestSources.current = sources;

  useEffect(() => {
    if (!opened) return;
    const initial = contact ? formFromRecord(contact, currency) : emptyForm(currency);
    setValues(initial);
    setOpening(initial);
    setErrors({});
    setFailure(null);
    const source = initialSourceText(contact, latestSources.current, t);
    setSourceText(source);
    setOpeningSource(source);
    setSourceError(undefined);
  }, [opened, contact, currency, t]);

  /** The id of the source the field names: an active one, the contact's own archived one, or a new one. */
  const resolveSource = async (name: string): Promise<string> => {
    const found = findSource([...sources, ...created], name, locale, t);
    if (found) return found.id;
    if (contact?.sourceId && contact.sourceName && sameSourceName(contact.sourceName, name, locale)) return contact.sourceId;
    const made = await saveLeadSource({ name });
    setCreated((c) => [...c, made]);
    return made.id;
  };

  // A refused save brings its first field in error into view, or else the failure line.
  useEffect(() => {
    if (refusals > 0 && !focusFirstError(form.current)) failureLine.current?.scrollIntoView({ block: 'center' });
  }, [refusals]);

  const close = async () => {
    const dirty = JSON.stringify(values) !== JSON.stringify(opening) || sourceText !== openingSource;
    if (dirty && ask && !(await ask(t('contacts.discardChanges')))) return;
    onClose();
  };

  const set = (change: Partial<FormValues>) => setValues((v) => ({ ...v, ...change }));
  const errorOf = (name: string) => {
    const e = errors[name];
    return e ? tx(e.key, e.values) : undefined;
  };
  const text = (name: TextField, labelKey: string, extra: Record<string, unknown> = {}) => (
    <TextInput
      label={t(labelKey)}
      value={values[name]}
      error={errorOf(name)}
      onChange={(e) => set({ [name]: e.currentTarget.value } as Partial<FormValues>)}
      {...extra}
    />
  );
  const area = (name: 'address' | 'notes', labelKey: string, minRows: number) => (
    <Textarea
      label={t(labelKey)}
      value={values[name]}
      error={errorOf(name)}
      onChange={(e) => set({ [name]: e.currentTarget.value })}
      autosize
      minRows={minRows}
    />
  );

  const submit = async (event: FormEvent) => {
    event.preventDefault();
    const found = validateForm(values, fields);
    setErrors(found);
    setFailure(null);
    const sourceName = sourceText.trim();
    setSourceError(sourceName ? undefined : t('contacts.validationSource'));
    if (Object.keys(found).length > 0 || !sourceName) {
      setRefusals((n) => n + 1);
      return;
    }
    setSaving(true);
    try {
      const input = { ...inputFromForm(values, fields), sourceId: await resolveSource(sourceName) };
      const saved = contact ? await updateContact({ id: contact.id, ...input }) : await createContact(input);
      onSaved(saved);
    } catch (error) {
      setFailure(messageKeyText(error, t) ?? null);
      setRefusals((n) => n + 1);
    } finally {
      setSaving(false);
    }
  };

  return (
    <Modal
      opened={opened}
      onClose={() => void close()}
      size="xl"
      closeButtonProps={{ 'aria-label': t('common.close') }}
      title={t(contact ? 'contacts.editContact' : 'contacts.newContact')}
    >
      <form ref={form} onSubmit={submit} noValidate>
        <Stack gap="sm">
          {failure ? (
            <Alert ref={failureLine} color="red" role="alert">
              {failure}
            </Alert>
          ) : null}
          <Title order={3} size="h5">
            {t('contacts.section.identity')}
          </Title>
          <SimpleGrid cols={{ base: 1, sm: 2 }}>
            {text('firstName', 'contacts.firstName', { 'data-autofocus': true })}
            {text('lastName', 'contacts.lastName')}
          </SimpleGrid>
          <Checkbox
            label={t('contacts.displayNameCustom')}
            checked={values.displayNameCustom}
            onChange={(e) => set({ displayNameCustom: e.currentTarget.checked })}
          />
          {values.displayNameCustom ? text('displayName', 'contacts.displayName') : null}
          <SimpleGrid cols={{ base: 1, sm: 2 }}>
            {text('company', 'contacts.company')}
            {text('jobTitle', 'contacts.jobTitle')}
          </SimpleGrid>
          <Divider />
          <Title order={3} size="h5">
            {t('contacts.section.reach')}
          </Title>
          <SimpleGrid cols={{ base: 1, sm: 2 }}>
            {text('email', 'contacts.email', { type: 'email' })}
            {text('phone', 'contacts.phone', { type: 'tel', description: t('contacts.phoneHint') })}
          </SimpleGrid>
          <Select
            label={t('contacts.consent')}
            value={values.consentState}
            allowDeselect={false}
            onChange={(v) => set({ consentState: (v ?? 'unknown') as FormValues['consentState'] })}
            data={consentStates.map((s) => ({ value: s, label: t(consentKey(s)) }))}
          />
          <Divider />
          <Title order={3} size="h5">
            {t('contacts.section.address')}
          </Title>
          {area('address', 'contacts.address', 2)}
          <SimpleGrid cols={{ base: 1, sm: 3 }}>
            {text('postalCode', 'contacts.postalCode')}
            {text('countryName', 'contacts.countryName')}
            {text('countryCode', 'contacts.countryCode', { maxLength: 2 })}
          </SimpleGrid>
          <Divider />
          <Title order={3} size="h5">
            {t('contacts.section.customer')}
          </Title>
          <SimpleGrid cols={{ base: 1, sm: 2 }}>
            {/* A name picks an active source, keeps the contact's archived one, or makes a new one on save. */}
            <Autocomplete
              label={t('contacts.source')}
              placeholder={t('contacts.sourcePlaceholder')}
              maxLength={80}
              value={sourceText}
              error={sourceError}
              onChange={setSourceText}
              data={[...new Set(sources.map((s) => sourceLabel(s, t)))]}
            />
            {text('customerType', 'contacts.customerType')}
            {text('preferredLanguage', 'contacts.preferredLanguage')}
            {text('languageCode', 'contacts.languageCode', { maxLength: 2 })}
            {text('birthday', 'contacts.birthday', { type: 'date' })}
            {text('taxNumber', 'contacts.taxNumber')}
            {text('lifetimeValue', 'contacts.lifetimeValue', { inputMode: 'decimal' })}
            {text('currencyCode', 'contacts.currencyCode', { maxLength: 3 })}
          </SimpleGrid>
          {area('notes', 'contacts.notes', 3)}
          {fields.length > 0 ? (
            <>
              <Divider />
              <Title order={3} size="h5">
                {t('contacts.section.custom')}
              </Title>
              <CustomFieldInputs
                fields={fields}
                values={values.custom}
                errors={errors}
                onChange={(id, value) => setValues((v) => ({ ...v, custom: { ...v.custom, [id]: value } }))}
              />
            </>
          ) : null}
          <Divider />
          <Checkbox
            label={t('contacts.allowDuplicate')}
            checked={values.allowDuplicate}
            onChange={(e) => set({ allowDuplicate: e.currentTarget.checked })}
          />
          <Group justify="flex-end">
            {Object.keys(errors).length > 0 ? (
              <Text size="sm" c="red" mr="auto">
                {t('errors.validation')}
              </Text>
            ) : null}
            <Button variant="default" onClick={() => void close()}>
              {t('common.cancel')}
            </Button>
            <Button type="submit" loading={saving}>
              {t('common.save')}
            </Button>
          </Group>
        </Stack>
      </form>
    </Modal>
  );
}
