// The five-step dialog that creates or edits a rule. It works on a copy of the input it opened
// with; the step checks guard every move, entering the preview step asks for a preview, and only
// a preview that allows activation enables Activate. Closing discards the draft.
import { Button, Group, Modal, NativeSelect, Stack, Text, UnstyledButton } from '@mantine/core';
import { useRef, useState } from 'react';
import { ErrorAlert } from '@/components/ErrorAlert';
import { detailOrFixedKeyText } from '@/lib/errorDisplay';
import type { MessagingAccount } from '@/lib/commands/types';
import { usePageText } from '@/lib/use-page-text';
import { previewOccasion } from '../api/preview-occasion';
import { saveOccasion } from '../api/save-occasion';
import { testOccasion } from '../api/test-occasion';
import type {
  DateFieldDefinition,
  OccasionContact,
  OccasionPreview,
  OccasionTag,
  OccasionTemplate,
  SaveOccasionInput,
} from '../types/occasion';
import { DetailsStep } from './DetailsStep';
import { canSaveDraft, PREVIEW_STEP, stepCheck, STEPS, withAccount } from './editor-model';
import { MessageStep } from './MessageStep';
import { PreviewStep } from './PreviewStep';
import { RecipientsStep } from './RecipientsStep';
import { ScheduleStep } from './ScheduleStep';

export interface OccasionEditorProps {
  input: SaveOccasionInput;
  accounts: readonly MessagingAccount[];
  tags: readonly OccasionTag[];
  templates: readonly OccasionTemplate[];
  contacts: readonly OccasionContact[];
  dateFields: readonly DateFieldDefinition[];
  onClose: () => void;
  /** The rule was saved; the page closes the editor and reloads. */
  onSaved: () => void;
  onOpenTemplates: () => void;
}

export function OccasionEditor(props: OccasionEditorProps) {
  const { t } = usePageText();
  const [draft, setDraft] = useState<SaveOccasionInput>(() => structuredClone(props.input));
  const [step, setStep] = useState(0);
  const [templateSearch, setTemplateSearch] = useState('');
  const [contactSearch, setContactSearch] = useState('');
  const [preview, setPreview] = useState<OccasionPreview | null>(null);
  const [testContact, setTestContact] = useState('');
  const [busy, setBusy] = useState(false);
  const [error, setError] = useState('');
  const [testStatus, setTestStatus] = useState('');
  // A preview answer belongs to the draft it was asked for: a later change makes it stale.
  const generation = useRef(0);

  const change = (next: SaveOccasionInput) => {
    generation.current += 1;
    setDraft(next);
    setError('');
    setPreview(null);
  };
  const update = (part: Partial<SaveOccasionInput>) => change({ ...draft, ...part });
  const chooseAccount = (accountId: string) => {
    change(withAccount(draft, accountId, props.templates));
    setTemplateSearch('');
  };

  const runPreview = async (asked: SaveOccasionInput) => {
    const mine = generation.current;
    setBusy(true);
    try {
      const answer = await previewOccasion(asked);
      if (mine === generation.current) setPreview(answer);
    } catch (failure) {
      if (mine === generation.current) setError(detailOrFixedKeyText(failure, t, 'errors.validation') ?? '');
    } finally {
      setBusy(false);
    }
  };

  const goTo = (target: number) => {
    const blocked = stepCheck(draft, target);
    if (blocked) {
      setError(t(blocked));
      return;
    }
    setError('');
    setStep(target);
    if (target === PREVIEW_STEP) {
      generation.current += 1;
      setPreview(null);
      void runPreview(draft);
    }
  };

  const save = async (status: 'draft' | 'active') => {
    setBusy(true);
    setError('');
    try {
      await saveOccasion({ ...draft, status });
      props.onSaved();
    } catch (failure) {
      setError(detailOrFixedKeyText(failure, t, 'errors.validation') ?? '');
    } finally {
      setBusy(false);
    }
  };

  const sendTest = async () => {
    setBusy(true);
    try {
      await testOccasion(draft, testContact);
      setError('');
      setTestStatus(t('occasions.testQueued'));
    } catch (failure) {
      setTestStatus('');
      setError(detailOrFixedKeyText(failure, t, 'errors.internal') ?? '');
    } finally {
      setBusy(false);
    }
  };

  const account = props.accounts.find((a) => a.id === draft.accountId);
  const template = props.templates.find((tpl) => tpl.id === draft.defaultTemplateId);
  const savable = canSaveDraft(draft);
  const title = draft.id ? t('occasions.editor.edit') : t('occasions.editor.create');

  return (
    <Modal opened onClose={props.onClose} size="xl" title={title} closeButtonProps={{ 'aria-label': t('common.close') }}>
      <Stack gap="md">
        <Text size="xs" tt="uppercase" fw={600}>
          {t('occasions.editor.eyebrow')}
        </Text>
        <Group component="nav" aria-label={t('occasions.editor.steps')} gap="xs" wrap="wrap">
          {STEPS.map((name, index) => (
            <UnstyledButton
              key={name}
              aria-current={index === step ? 'step' : undefined}
              onClick={() => goTo(index)}
              px="sm"
              py={4}
              style={{
                borderRadius: 'var(--mantine-radius-xl)',
                border: '1px solid var(--mantine-color-default-border)',
                fontWeight: index === step ? 700 : 400,
                background: index === step ? 'var(--mantine-primary-color-light)' : undefined,
              }}
            >
              {`${index + 1}. ${t(`occasions.step.${name}`)}`}
            </UnstyledButton>
          ))}
        </Group>
        <Group align="flex-end" wrap="wrap">
          <NativeSelect
            label={t('occasions.account')}
            value={draft.accountId}
            onChange={(e) => chooseAccount(e.currentTarget.value)}
            data={[
              { value: '', label: t('occasions.chooseAccount') },
              ...props.accounts.map((a) => ({ value: a.id, label: a.displayName })),
            ]}
          />
          <div>
            <Text fw={600}>{account?.displayName ?? t('occasions.noAccountSelected')}</Text>
            <Text size="sm">{t('occasions.accountHelp')}</Text>
          </div>
        </Group>
        <ErrorAlert message={error} />
        <div>
          <Text fw={700}>{t(`occasions.${STEPS[step]}.title`)}</Text>
          <Text size="sm" mb="sm">
            {t(`occasions.${STEPS[step]}.help`)}
          </Text>
          {step === 0 ? <DetailsStep draft={draft} dateFields={props.dateFields} onChange={update} /> : null}
          {step === 1 ? (
            <RecipientsStep
              audience={draft.audience}
              tags={props.tags}
              contacts={props.contacts}
              search={contactSearch}
              onSearch={setContactSearch}
              onChange={(audience) => update({ audience })}
            />
          ) : null}
          {step === 2 ? (
            <MessageStep
              draft={draft}
              templates={props.templates}
              search={templateSearch}
              onSearch={setTemplateSearch}
              onChange={update}
              onOpenTemplates={props.onOpenTemplates}
            />
          ) : null}
          {step === 3 ? <ScheduleStep schedule={draft.schedule} onChange={(schedule) => update({ schedule })} /> : null}
          {step === PREVIEW_STEP ? (
            <PreviewStep
              draft={draft}
              accountName={account?.displayName ?? ''}
              templateName={template?.name ?? ''}
              preview={preview}
              busy={busy}
              contacts={props.contacts}
              testContact={testContact}
              testStatus={testStatus}
              onTestContact={setTestContact}
              onSendTest={() => void sendTest()}
            />
          ) : null}
        </div>
        <Group justify="space-between" wrap="wrap">
          <Button variant="default" disabled={step === 0} onClick={() => goTo(step - 1)}>
            {t('common.back')}
          </Button>
          <Group gap="sm" wrap="wrap">
            {!savable ? (
              <Text size="sm" id="occasion-draft-requirements">
                {t('occasions.draftRequirements')}
              </Text>
            ) : null}
            <Button
              variant="default"
              disabled={busy || !savable}
              aria-describedby={!savable ? 'occasion-draft-requirements' : undefined}
              onClick={() => void save('draft')}
            >
              {t('occasions.saveDraft')}
            </Button>
            {step < PREVIEW_STEP ? (
              <Button onClick={() => goTo(step + 1)}>{t('common.next')}</Button>
            ) : (
              <Button disabled={busy || !preview?.canActivate} onClick={() => void save('active')}>
                {t('occasions.activate')}
              </Button>
            )}
          </Group>
        </Group>
      </Stack>
    </Modal>
  );
}
