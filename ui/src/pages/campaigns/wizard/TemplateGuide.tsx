// Shown before the wizard of a new campaign: what an approved Meta template needs, with the two
// Meta pages one click away.
import { Button, Card, Group, List, SimpleGrid, Stack, Text, Title } from '@mantine/core';
import { IconCheck, IconExternalLink } from '@tabler/icons-react';
import { openExternal } from '@/lib/openExternal';
import { usePageText } from '@/lib/use-page-text';
import { BackLink } from '../BackLink';

export const META_TEMPLATE_MANAGER_URL = 'https://business.facebook.com/wa/manage/message-templates/';
export const META_TEMPLATE_DOCS_URL = 'https://developers.facebook.com/docs/whatsapp/business-management-api/message-templates/';

const FLOW = ['create', 'submit', 'approve', 'campaign'] as const;
const CHECKS = ['checkExact', 'checkSamples', 'checkApproval', 'checkLanguage'] as const;

export interface TemplateGuideProps {
  onBack: () => void;
  onContinue: () => void;
}

export function TemplateGuide({ onBack, onContinue }: TemplateGuideProps) {
  const { t } = usePageText();
  const media = t('campaigns.guide.mediaDetail')
    .replace('{image}', t('campaigns.header.image'))
    .replace('{video}', t('campaigns.header.video'))
    .replace('{document}', t('campaigns.header.document'))
    .replace('{location}', t('campaigns.header.location'));
  return (
    <Stack gap="lg">
      <BackLink label={t('campaigns.title')} onClick={onBack} />
      <Stack gap={4}>
        <Title order={1} size="h2">
          {t('campaigns.guide.title')}
        </Title>
        <Text c="dimmed">{t('campaigns.guide.subtitle')}</Text>
      </Stack>
      <Card withBorder padding="lg">
        <Text size="xs" tt="uppercase" fw={700} c="dimmed">
          {t('campaigns.guide.eyebrow')}
        </Text>
        <Title order={2} size="h3" mt={4}>
          {t('campaigns.guide.heroTitle')}
        </Title>
        <Text mt="xs">{t('campaigns.guide.heroDetail')}</Text>
        <Group mt="md">
          <Button variant="light" leftSection={<IconExternalLink size={16} />} onClick={() => void openExternal(META_TEMPLATE_MANAGER_URL)}>
            {t('campaigns.guide.openManager')}
          </Button>
          <Button variant="subtle" leftSection={<IconExternalLink size={16} />} onClick={() => void openExternal(META_TEMPLATE_DOCS_URL)}>
            {t('campaigns.guide.readDocs')}
          </Button>
        </Group>
      </Card>
      <Card withBorder padding="lg">
        <Text fw={600}>{t('campaigns.guide.flowLabel')}</Text>
        <List type="ordered" mt="xs" spacing={4}>
          {FLOW.map((step) => (
            <List.Item key={step}>{t(`campaigns.guide.flow.${step}`)}</List.Item>
          ))}
        </List>
      </Card>
      <SimpleGrid cols={{ base: 1, md: 3 }}>
        <Card withBorder>
          <Text fw={600}>{t('campaigns.guide.numberTitle')}</Text>
          <Text size="sm" c="dimmed" mt={4}>
            {t('campaigns.guide.numberDetail')}
          </Text>
        </Card>
        <Card withBorder>
          <Text fw={600}>{t('campaigns.guide.nameTitle')}</Text>
          <Text size="sm" c="dimmed" mt={4}>
            {t('campaigns.guide.nameDetail')}
          </Text>
        </Card>
        <Card withBorder>
          <Text fw={600}>{t('campaigns.guide.mediaTitle')}</Text>
          <Text size="sm" c="dimmed" mt={4}>
            {media}
          </Text>
        </Card>
      </SimpleGrid>
      <Card withBorder padding="lg">
        <Text fw={600}>{t('campaigns.guide.checkTitle')}</Text>
        <List mt="xs" spacing={4} icon={<IconCheck size={16} />}>
          {CHECKS.map((check) => (
            <List.Item key={check}>{t(`campaigns.guide.${check}`)}</List.Item>
          ))}
        </List>
      </Card>
      <Group justify="flex-end">
        <Button onClick={onContinue}>{t('campaigns.guide.continue')}</Button>
      </Group>
    </Stack>
  );
}
