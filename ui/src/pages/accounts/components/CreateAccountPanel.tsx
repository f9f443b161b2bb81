// The Meta Cloud registration form. The name and ids live in the page so that closing the panel
// keeps them; the token is never held in state: it is read from its field on submit and the field
// is emptied after every attempt.
import { Alert, Button, Group, PasswordInput, Stack, Text, TextInput } from '@mantine/core';
import { IconHelpCircle, IconLock } from '@tabler/icons-react';
import { useEffect, useRef, useState, type FormEvent } from 'react';
import { useI18n } from '@/i18n/I18nProvider';
import { focusFirstError } from '@/lib/focus-first-error';
import type { MetaCloudAccountInput } from '../api/create-meta-cloud-account';
import { checkAccountFields, type AccountFieldErrors } from './account-form';
import { ClosablePanel } from './ClosablePanel';
import { ExternalLink } from './CredentialsGuide';
import { metaLinks } from './meta-links';

export interface AccountFields {
  displayName: string;
  wabaId: string;
  phoneNumberId: string;
}

export const emptyFields = (): AccountFields => ({ displayName: '', wabaId: '', phoneNumberId: '' });

export interface CreateAccountPanelProps {
  fields: AccountFields;
  onFieldsChange: (fields: AccountFields) => void;
  creating: boolean;
  onCreate: (input: MetaCloudAccountInput) => Promise<void>;
  onClose: () => void;
  onOpenGuide: () => void;
  /**
   * Whether the operating system's secure store can keep the token: false says so above the form
   * and blocks the submit, as does undefined while it is still being read; true by default.
   */
  secureStoreAvailable?: boolean | undefined;
}

export function CreateAccountPanel({
  fields,
  onFieldsChange,
  creating,
  onCreate,
  onClose,
  onOpenGuide,
  secureStoreAvailable = true,
}: CreateAccountPanelProps) {
  const { t } = useI18n();
  const token = useRef<HTMLInputElement>(null);
  const form = useRef<HTMLFormElement>(null);
  const [tokenPresent, setTokenPresent] = useState(false);
  const [errors, setErrors] = useState<AccountFieldErrors>({});
  const [refusals, setRefusals] = useState(0);
  const set = (member: keyof AccountFields) => (event: { currentTarget: HTMLInputElement }) => {
    onFieldsChange({ ...fields, [member]: event.currentTarget.value });
    setErrors(({ [member]: _fixed, ...rest }) => rest);
  };
  const fieldError = (member: keyof AccountFieldErrors) => (errors[member] ? t(errors[member]) : undefined);

  useEffect(() => {
    if (refusals > 0) focusFirstError(form.current);
  }, [refusals]);

  const submit = async (event: FormEvent) => {
    event.preventDefault();
    const accessToken = token.current?.value ?? '';
    const found = checkAccountFields(fields, accessToken);
    setErrors(found);
    if (Object.keys(found).length > 0) {
      setRefusals((n) => n + 1);
      return;
    }
    try {
      await onCreate({ ...fields, accessToken });
    } finally {
      if (token.current) token.current.value = '';
      setTokenPresent(false);
    }
  };

  const blocked =
    fields.displayName.trim() === '' ||
    fields.wabaId === '' ||
    fields.phoneNumberId === '' ||
    !tokenPresent ||
    creating ||
    secureStoreAvailable !== true;

  return (
    <ClosablePanel titleId="add-account-title" title={t('accounts.addTitle')} onClose={onClose}>
      <Text size="sm">{t('accounts.addDetail')}</Text>
      <Group gap="md">
        <ExternalLink href={metaLinks.whatsappAccounts}>{t('accounts.getWabaId')}</ExternalLink>
        <Button variant="subtle" size="xs" leftSection={<IconHelpCircle size={16} aria-hidden />} onClick={onOpenGuide}>
          {t('accounts.credentialsHelp')}
        </Button>
        <Text size="xs" c="dimmed">
          {t('accounts.systemManagedCloudApi')}
        </Text>
      </Group>
      {secureStoreAvailable === false ? (
        <Alert color="red" icon={<IconLock size={18} aria-hidden />} title={t('accounts.secureStoreUnavailableTitle')}>
          {t('accounts.secureStoreUnavailable')}
        </Alert>
      ) : null}
      <form ref={form} noValidate onSubmit={(event) => void submit(event)}>
        <Stack gap="sm">
          <TextInput
            label={t('accounts.displayName')}
            withAsterisk
            maxLength={80}
            error={fieldError('displayName')}
            value={fields.displayName}
            onChange={set('displayName')}
          />
          {(['wabaId', 'phoneNumberId'] as const).map((member) => (
            <TextInput
              key={member}
              label={t(`accounts.${member}`)}
              withAsterisk
              inputMode="numeric"
              maxLength={32}
              error={fieldError(member)}
              value={fields[member]}
              onChange={set(member)}
            />
          ))}
          <PasswordInput
            ref={token}
            label={t('accounts.accessToken')}
            withAsterisk
            maxLength={4096}
            autoComplete="off"
            spellCheck={false}
            error={fieldError('accessToken')}
            onChange={(event) => {
              setTokenPresent(event.currentTarget.value !== '');
              setErrors(({ accessToken: _fixed, ...rest }) => rest);
            }}
          />
          <Text size="xs" c="dimmed">
            {t('accounts.credentialStorageNote')}
          </Text>
          <Text size="xs" c="dimmed">
            {t('accounts.webhookLimitation')}
          </Text>
          <Group>
            <Button type="submit" disabled={blocked}>
              {t(creating ? 'accounts.validatingMeta' : 'accounts.validateAndAdd')}
            </Button>
            {Object.keys(errors).length > 0 ? (
              <Text size="sm" c="red" role="alert">
                {t('accounts.fieldsNeedAttention')}
              </Text>
            ) : null}
          </Group>
        </Stack>
      </form>
    </ClosablePanel>
  );
}
