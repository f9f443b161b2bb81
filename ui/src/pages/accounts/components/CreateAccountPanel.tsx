// The Meta Cloud registration form. The name and ids live in the page so that closing the panel
// keeps them; the token is never held in state: it is read from its field on submit and the field
// is emptied after every attempt.
import { ActionIcon, Button, Group, Paper, PasswordInput, Stack, Text, TextInput, Title } from '@mantine/core';
import { IconHelpCircle, IconX } from '@tabler/icons-react';
import { useRef, useState, type FormEvent } from 'react';
import { useI18n } from '@/i18n/I18nProvider';
import type { MetaCloudAccountInput } from '../api/create-meta-cloud-account';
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
}

const ID_PATTERN = '[0-9]{5,32}';
// Repeats the length bounds: a length rule alone is not checked for text set by a script.
const TOKEN_PATTERN = '.{20,4096}';

export function CreateAccountPanel({ fields, onFieldsChange, creating, onCreate, onClose, onOpenGuide }: CreateAccountPanelProps) {
  const { t } = useI18n();
  const token = useRef<HTMLInputElement>(null);
  const [tokenPresent, setTokenPresent] = useState(false);
  const set = (member: keyof AccountFields) => (event: { currentTarget: HTMLInputElement }) =>
    onFieldsChange({ ...fields, [member]: event.currentTarget.value });

  const submit = async (event: FormEvent) => {
    event.preventDefault();
    const accessToken = token.current?.value ?? '';
    try {
      await onCreate({ ...fields, accessToken });
    } finally {
      if (token.current) token.current.value = '';
      setTokenPresent(false);
    }
  };

  const blocked =
    fields.displayName.trim() === '' || fields.wabaId === '' || fields.phoneNumberId === '' || !tokenPresent || creating;

  return (
    <Paper component="section" withBorder p="md" aria-labelledby="add-account-title">
      <Stack gap="sm">
        <Group justify="space-between">
          <Title id="add-account-title" order={2} size="h4">
            {t('accounts.addTitle')}
          </Title>
          <ActionIcon variant="subtle" aria-label={t('common.close')} onClick={onClose}>
            <IconX size={18} />
          </ActionIcon>
        </Group>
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
        <form onSubmit={(event) => void submit(event)}>
          <Stack gap="sm">
            <TextInput
              label={t('accounts.displayName')}
              required
              maxLength={80}
              value={fields.displayName}
              onChange={set('displayName')}
            />
            {(['wabaId', 'phoneNumberId'] as const).map((member) => (
              <TextInput
                key={member}
                label={t(`accounts.${member}`)}
                required
                inputMode="numeric"
                pattern={ID_PATTERN}
                maxLength={32}
                value={fields[member]}
                onChange={set(member)}
              />
            ))}
            <PasswordInput
              ref={token}
              label={t('accounts.accessToken')}
              required
              minLength={20}
              maxLength={4096}
              pattern={TOKEN_PATTERN}
              autoComplete="off"
              spellCheck={false}
              onChange={(event) => setTokenPresent(event.currentTarget.value !== '')}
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
            </Group>
          </Stack>
        </form>
      </Stack>
    </Paper>
  );
}
