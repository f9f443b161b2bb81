import { Alert, Anchor, Button, Group, List, Modal, Stack, Text, Title } from '@mantine/core';
import { IconExternalLink, IconShieldCheck } from '@tabler/icons-react';
import { useI18n } from '@/i18n/I18nProvider';
import { metaLinks } from './meta-links';

const steps = [
  ['accounts.metaHelpWabaTitle', 'accounts.metaHelpWabaDetail', 'accounts.metaHelpOpenWaba', metaLinks.whatsappAccounts],
  ['accounts.metaHelpPhoneTitle', 'accounts.metaHelpPhoneDetail', 'accounts.metaHelpOpenApps', metaLinks.appDashboard],
  ['accounts.metaHelpTokenTitle', 'accounts.metaHelpTokenDetail', 'accounts.metaHelpOpenSystemUsers', metaLinks.systemUsers],
  ['accounts.metaHelpPermissionsTitle', 'accounts.metaHelpPermissionsDetail', 'accounts.metaHelpOfficialDocs', metaLinks.cloudApiSetup],
] as const;

/** A link that the shell opens in the default browser, with no opener or referrer. */
export function ExternalLink({ href, children }: { href: string; children: React.ReactNode }) {
  return (
    <Anchor href={href} target="_blank" rel="noopener noreferrer">
      <Group gap={4} component="span" display="inline-flex">
        {children}
        <IconExternalLink size={14} aria-hidden />
      </Group>
    </Anchor>
  );
}

export function CredentialsGuide({ opened, onClose }: { opened: boolean; onClose: () => void }) {
  const { t } = useI18n();
  return (
    <Modal
      opened={opened}
      onClose={onClose}
      title={t('accounts.metaHelpTitle')}
      closeButtonProps={{ 'aria-label': t('common.close') }}
      aria-describedby="meta-help-intro"
      size="lg"
    >
      <Stack gap="md">
        <Text id="meta-help-intro">{t('accounts.metaHelpIntro')}</Text>
        <List type="ordered" spacing="md">
          {steps.map(([title, detail, link, href]) => (
            <List.Item key={title}>
              <Title order={3} size="h5">
                {t(title)}
              </Title>
              <Text size="sm">{t(detail)}</Text>
              <ExternalLink href={href}>{t(link)}</ExternalLink>
            </List.Item>
          ))}
        </List>
        <Alert role="note" icon={<IconShieldCheck size={18} aria-hidden />}>{t('accounts.metaHelpSecurity')}</Alert>
        <Group justify="flex-end">
          <Button variant="default" onClick={onClose}>
            {t('common.close')}
          </Button>
        </Group>
      </Stack>
    </Modal>
  );
}
