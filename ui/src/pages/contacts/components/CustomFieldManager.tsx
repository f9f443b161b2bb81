// Create, edit, deactivate, restore and delete the contact custom field definitions.
import { Badge, Button, Group, Modal, NumberInput, Select, Stack, Table, Textarea, TextInput } from '@mantine/core';
import { useCallback, useEffect, useState, type FormEvent } from 'react';
import { ErrorAlert } from '@/components/ErrorAlert';
import { messageKeyText } from '@/lib/errorDisplay';
import { deactivateContactCustomField } from '../api/deactivate-contact-custom-field';
import { listContactCustomFields } from '../api/list-contact-custom-fields';
import { permanentlyDeleteContactCustomField } from '../api/permanently-delete-contact-custom-field';
import { restoreContactCustomField } from '../api/restore-contact-custom-field';
import { saveContactCustomField } from '../api/save-contact-custom-field';
import { useContactText } from '../hooks/useContactText';
import { customFieldTypes, type CustomFieldDefinition, type CustomFieldType } from '../types/contact';

export interface CustomFieldManagerProps {
  opened: boolean;
  onClose: () => void;
  /** Called after any change, so the page reloads its active definitions. */
  onChanged: () => void;
  ask: (message: string) => Promise<boolean>;
}

const typeKeys: Record<CustomFieldType, string> = {
  text: 'contacts.fields.type.text',
  number: 'contacts.fields.type.number',
  boolean: 'contacts.fields.type.boolean',
  date: 'contacts.fields.type.date',
  single_select: 'contacts.fields.type.singleSelect',
  multi_select: 'contacts.fields.type.multiSelect',
};

// The key form templates and the import mapping accept: custom.<key> / custom:<key>.
const keyPattern = /^[a-z][a-z0-9_]{0,39}$/;

interface Draft {
  id?: string;
  fieldKey: string;
  label: string;
  fieldType: CustomFieldType;
  options: string;
  sortOrder: number;
}
const blankDraft = (order: number): Draft => ({ fieldKey: '', label: '', fieldType: 'text', options: '', sortOrder: order });
const isSelect = (type: CustomFieldType) => type === 'single_select' || type === 'multi_select';

export function CustomFieldManager({ opened, onClose, onChanged, ask }: CustomFieldManagerProps) {
  const { t, tx } = useContactText();
  const [defs, setDefs] = useState<CustomFieldDefinition[]>([]);
  const [draft, setDraft] = useState<Draft | null>(null);
  const [errors, setErrors] = useState<Record<string, string>>({});
  const [failure, setFailure] = useState<string | null>(null);

  const load = useCallback(async () => {
    try {
      setDefs(await listContactCustomFields(true));
    } catch (error) {
      setFailure(messageKeyText(error, t) ?? null);
    }
  }, [t]);

  useEffect(() => {
    if (opened) {
      setDraft(null);
      setFailure(null);
      void load();
    }
  }, [opened, load]);

  const run = async (action: () => Promise<unknown>) => {
    setFailure(null);
    try {
      await action();
      await load();
      onChanged();
      return true;
    } catch (error) {
      setFailure(messageKeyText(error, t) ?? null);
      return false;
    }
  };
  /** Runs `action` once the user agrees to `question`. */
  const confirmThenRun = (question: string, action: () => Promise<unknown>) => async () => {
    if (await ask(question)) await run(action);
  };

  const save = async (event: FormEvent) => {
    event.preventDefault();
    if (!draft) return;
    const options = draft.options.split('\n').map((o) => o.trim()).filter(Boolean);
    const found: Record<string, string> = {};
    if (!keyPattern.test(draft.fieldKey)) found.fieldKey = t('contacts.fields.validationKey');
    if (!draft.label.trim() || draft.label.trim().length > 80) found.label = t('contacts.fields.validationLabel');
    if (isSelect(draft.fieldType) && options.length === 0) found.options = t('contacts.fields.validationOptions');
    setErrors(found);
    if (Object.keys(found).length > 0) return;
    const saved = await run(() =>
      saveContactCustomField({
        id: draft.id,
        fieldKey: draft.fieldKey,
        label: draft.label.trim(),
        fieldType: draft.fieldType,
        options: isSelect(draft.fieldType) ? options : [],
        sortOrder: draft.sortOrder,
      }),
    );
    if (saved) setDraft(null);
  };

  const edit = (def: CustomFieldDefinition) => {
    setErrors({});
    setDraft({ id: def.id, fieldKey: def.fieldKey, label: def.label, fieldType: def.fieldType, options: def.options.join('\n'), sortOrder: def.sortOrder });
  };

  return (
    <Modal opened={opened} onClose={onClose} size="lg" title={t('contacts.fields.title')} closeButtonProps={{ 'aria-label': t('common.close') }}>
      <Stack>
        <ErrorAlert message={failure} />
        {defs.length === 0 ? <p>{t('contacts.fields.empty')}</p> : null}
        {defs.length > 0 ? (
          <Table>
            <Table.Thead>
              <Table.Tr>
                <Table.Th>{t('contacts.fields.label')}</Table.Th>
                <Table.Th>{t('contacts.fields.key')}</Table.Th>
                <Table.Th>{t('contacts.fields.type')}</Table.Th>
                <Table.Th>{t('common.actions')}</Table.Th>
              </Table.Tr>
            </Table.Thead>
            <Table.Tbody>
              {defs.map((def) => (
                <Table.Tr key={def.id}>
                  <Table.Td>
                    {def.label}{' '}
                    {def.isActive ? null : (
                      <Badge size="xs" color="gray">
                        {t('contacts.fields.inactive')}
                      </Badge>
                    )}
                  </Table.Td>
                  <Table.Td>{def.fieldKey}</Table.Td>
                  <Table.Td>{t(typeKeys[def.fieldType] ?? 'contacts.fields.type.text')}</Table.Td>
                  <Table.Td>
                    <Group gap={4} wrap="nowrap">
                      <Button size="compact-xs" variant="subtle" onClick={() => edit(def)} aria-label={tx('contacts.fields.edit', { label: def.label })}>
                        {t('common.edit')}
                      </Button>
                      {def.isActive ? (
                        <Button
                          size="compact-xs"
                          variant="subtle"
                          onClick={confirmThenRun(tx('contacts.fields.confirmDeactivate', { label: def.label }), () =>
                            deactivateContactCustomField(def.id),
                          )}
                        >
                          {t('contacts.fields.deactivate')}
                        </Button>
                      ) : (
                        <Button size="compact-xs" variant="subtle" onClick={() => void run(() => restoreContactCustomField(def.id))}>
                          {t('contacts.restore')}
                        </Button>
                      )}
                      <Button
                        size="compact-xs"
                        variant="subtle"
                        color="red"
                        onClick={confirmThenRun(tx('contacts.fields.confirmDelete', { label: def.label }), () =>
                          permanentlyDeleteContactCustomField(def.id),
                        )}
                      >
                        {t('common.delete')}
                      </Button>
                    </Group>
                  </Table.Td>
                </Table.Tr>
              ))}
            </Table.Tbody>
          </Table>
        ) : null}
        {draft ? (
          <form onSubmit={save} noValidate>
            <Stack gap="xs">
              <Group grow align="flex-start">
                <TextInput label={t('contacts.fields.label')} value={draft.label} error={errors.label} onChange={(e) => setDraft({ ...draft, label: e.currentTarget.value })} />
                <TextInput label={t('contacts.fields.key')} value={draft.fieldKey} error={errors.fieldKey} onChange={(e) => setDraft({ ...draft, fieldKey: e.currentTarget.value })} />
              </Group>
              <Group grow align="flex-start">
                <Select
                  label={t('contacts.fields.type')}
                  allowDeselect={false}
                  value={draft.fieldType}
                  onChange={(v) => setDraft({ ...draft, fieldType: (v ?? 'text') as CustomFieldType })}
                  data={customFieldTypes.map((type) => ({ value: type, label: t(typeKeys[type]) }))}
                />
                <NumberInput label={t('contacts.fields.sortOrder')} value={draft.sortOrder} allowDecimal={false} onChange={(v) => setDraft({ ...draft, sortOrder: typeof v === 'number' ? v : 0 })} />
              </Group>
              {isSelect(draft.fieldType) ? (
                <Textarea label={t('contacts.fields.options')} value={draft.options} error={errors.options} autosize minRows={3} onChange={(e) => setDraft({ ...draft, options: e.currentTarget.value })} />
              ) : null}
              <Group justify="flex-end">
                <Button variant="default" onClick={() => setDraft(null)}>
                  {t('common.cancel')}
                </Button>
                <Button type="submit">{t('common.save')}</Button>
              </Group>
            </Stack>
          </form>
        ) : (
          <Group justify="flex-start">
            <Button variant="light" onClick={() => { setErrors({}); setDraft(blankDraft((defs.at(-1)?.sortOrder ?? 0) + 1)); }}>
              {t('contacts.fields.add')}
            </Button>
          </Group>
        )}
      </Stack>
    </Modal>
  );
}
