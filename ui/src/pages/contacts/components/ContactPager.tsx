// Page position, page size and previous/next buttons; the total comes from the back end. While a
// page loads the controls are off, so a second click cannot skip a page unseen.
import { Button, Group, Select, Text } from '@mantine/core';
import { useContactText } from '../hooks/useContactText';

export const pageSizes = [25, 50, 100];

export interface ContactPagerProps {
  page: number;
  pageSize: number;
  total: number;
  onPage: (page: number) => void;
  onPageSize: (size: number) => void;
  /** A page is loading; false by default. */
  busy?: boolean;
}

export function ContactPager({ page, pageSize, total, onPage, onPageSize, busy = false }: ContactPagerProps) {
  const { t, formatNumber } = useContactText();
  const from = total === 0 ? 0 : (page - 1) * pageSize + 1;
  const to = Math.min(page * pageSize, total);
  const last = Math.max(1, Math.ceil(total / pageSize));
  return (
    <Group justify="space-between" wrap="wrap">
      <Text size="sm" aria-live="polite">
        {`${formatNumber(from)}–${formatNumber(to)} ${t('contacts.of')} ${formatNumber(total)}`}
      </Text>
      <Group gap="xs" wrap="nowrap">
        <Select
          aria-label={t('contacts.pageSize')}
          w={80}
          allowDeselect={false}
          disabled={busy}
          value={String(pageSize)}
          data={pageSizes.map(String)}
          onChange={(v) => onPageSize(Number(v ?? 50))}
        />
        <Button variant="default" disabled={busy || page <= 1} onClick={() => onPage(page - 1)}>
          {t('contacts.previousPage')}
        </Button>
        <Button variant="default" disabled={busy || page >= last} onClick={() => onPage(page + 1)}>
          {t('contacts.nextPage')}
        </Button>
      </Group>
    </Group>
  );
}
