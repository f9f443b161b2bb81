// One recorded send error, explained: what Meta's code means, what to do about it, the code
// itself (with how often it was recorded) and a link to Meta's error-code reference.
import { Button, Code, Group, Stack, Text } from '@mantine/core';
import { IconAlertTriangle, IconExternalLink } from '@tabler/icons-react';
import { META_ERROR_DOCS_URL, metaErrorKeys, resolveMetaErrorCode } from '@/lib/campaigns/meta-error-code';
import { openExternal } from '@/lib/openExternal';
import { usePageText } from '@/lib/use-page-text';

export interface MetaErrorNoticeProps {
  /** The recorded error text, e.g. "META_REQUEST_REJECTED | code=131049". */
  code: string;
  /** How many recipients recorded it; shown after the code when above 0. None by default. */
  count?: number;
  /** Leaves out the action line, for the narrow list cell; false by default. */
  compact?: boolean;
}

export function MetaErrorNotice({ code, count, compact = false }: MetaErrorNoticeProps) {
  const { t } = usePageText();
  const resolved = resolveMetaErrorCode(code);
  const { titleKey, actionKey } = metaErrorKeys(resolved);
  return (
    <Group gap="xs" align="flex-start" wrap="nowrap" c="red.8" data-meta-error={resolved}>
      <IconAlertTriangle size={16} aria-hidden style={{ flexShrink: 0, marginTop: 2 }} />
      <Stack gap={2}>
        <Text size="sm" fw={700} c="inherit">
          {t(titleKey)}
        </Text>
        {!compact && (
          <Text size="xs" c="inherit">
            {t(actionKey)}
          </Text>
        )}
        <Group gap="xs" wrap="wrap">
          <Code c="inherit">{count !== undefined && count > 0 ? `${resolved} · ${count}` : resolved}</Code>
          <Button
            variant="subtle"
            color="red"
            size="compact-xs"
            leftSection={<IconExternalLink size={14} aria-hidden />}
            onClick={() => void openExternal(META_ERROR_DOCS_URL).catch(() => undefined)}
          >
            {t('campaigns.metaError.viewDocs')}
          </Button>
        </Group>
      </Stack>
    </Group>
  );
}
MetaErrorNotice.displayName = 'MetaErrorNotice';
