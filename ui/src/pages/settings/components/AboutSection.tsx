import { Alert, Group, Paper, Stack, Text, Title, Tooltip, UnstyledButton } from '@mantine/core';
import { IconExternalLink, IconInfoCircle } from '@tabler/icons-react';
import { useState } from 'react';
import { useI18n } from '@/i18n/I18nProvider';
import { externalLinks, openExternal } from '@/lib/openExternal';

const helpLinks = [
  { url: externalLinks.messagingSupport, labelKey: 'about.whatsappSupport', detailKey: 'about.whatsappSupportDetail' },
  { url: externalLinks.userGuide, labelKey: 'about.userGuide', detailKey: 'about.userGuideDetail' },
  { url: externalLinks.feedback, labelKey: 'about.feedback', detailKey: 'about.feedbackDetail' },
];

export function AboutSection() {
  const { t } = useI18n();
  const [linkFailed, setLinkFailed] = useState(false);
  const open = (url: string) => {
    setLinkFailed(false);
    openExternal(url).catch(() => setLinkFailed(true));
  };
  return (
    <Stack gap="lg">
      <Group align="flex-start" wrap="nowrap">
        <IconInfoCircle size={28} aria-hidden />
        <Stack gap={4}>
          <Text size="xs" c="dimmed">
            {t('about.productLabel')}
          </Text>
          <Title order={2} size="h3">
            {t('about.title')}
          </Title>
          <Text>{t('about.introduction')}</Text>
        </Stack>
      </Group>
      <Paper withBorder p="md">
        <Title order={3} size="h4">
          {t('about.ownership')}
        </Title>
        <Text mt={4}>{t('about.owner')}</Text>
      </Paper>
      <Paper withBorder p="md">
        <Title order={3} size="h4">
          {t('about.supportTitle')}
        </Title>
        <Text mt={4} mb="sm">
          {t('about.supportDetail')}
        </Text>
        <Stack gap="xs">
          {helpLinks.map(({ url, labelKey, detailKey }) => (
            <Tooltip key={labelKey} label={t(detailKey)}>
              <UnstyledButton onClick={() => open(url)} p="xs">
                <Group justify="space-between" wrap="nowrap">
                  <Stack gap={0}>
                    <Text fw={700}>{t(labelKey)}</Text>
                    <Text size="sm" c="dimmed">
                      {t(detailKey)}
                    </Text>
                  </Stack>
                  <IconExternalLink size={18} aria-hidden />
                </Group>
              </UnstyledButton>
            </Tooltip>
          ))}
        </Stack>
        {linkFailed ? (
          <Alert color="red" mt="sm" role="alert">
            {t('about.linkError')}
          </Alert>
        ) : null}
      </Paper>
    </Stack>
  );
}
