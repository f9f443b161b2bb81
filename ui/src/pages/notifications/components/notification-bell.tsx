// The top bar's notification bell: the unread count, and the newest campaign notifications in a
// dropdown that marks them read and leads to the campaigns page.
import { ActionIcon, Box, Button, Group, Indicator, Popover, Stack, Text, Tooltip, UnstyledButton } from '@mantine/core';
import { IconAlertTriangle, IconBell, IconCircleCheck, IconCirclePlay, IconClock, type Icon } from '@tabler/icons-react';
import { useQuery, useQueryClient } from '@tanstack/react-query';
import { useEffect, useState } from 'react';
import { useI18n } from '@/i18n/I18nProvider';
import { interpolate } from '@/i18n/format';
import { useApp } from '@/lib/app-context';
import { clearNotifications } from '../api/clear-notifications';
import {
  listNotifications,
  notificationsQueryKey,
  type AppNotification,
  type AppNotificationPage,
} from '../api/list-notifications';
import { markAllNotificationsRead } from '../api/mark-all-notifications-read';
import { markNotificationRead } from '../api/mark-notification-read';

export const NOTIFICATION_REFRESH_MS = 2_000;

const emptyPage = (): AppNotificationPage => ({ data: [], unread: 0, total: 0, page: 1, pageSize: 20 });

const events: Record<string, { icon: Icon; title: string; body: string }> = {
  campaign_scheduled_reminder: {
    icon: IconClock,
    title: 'notifications.campaignReminderTitle',
    body: 'notifications.campaignReminderBody',
  },
  campaign_started: { icon: IconCirclePlay, title: 'notifications.campaignStartedTitle', body: 'notifications.campaignStartedBody' },
  campaign_completed: {
    icon: IconCircleCheck,
    title: 'notifications.campaignCompletedTitle',
    body: 'notifications.campaignCompletedBody',
  },
  campaign_failed: { icon: IconAlertTriangle, title: 'notifications.campaignFailedTitle', body: 'notifications.campaignFailedBody' },
};

export const badgeText = (unread: number) => (unread > 99 ? '99+' : String(unread));

function NotificationItem({ item, onOpen }: { item: AppNotification; onOpen: (item: AppNotification) => void }) {
  const { t, formatDate } = useI18n();
  const event = events[item.eventType] ?? events.campaign_started;
  const Icon = event.icon;
  const title = t(event.title) ?? '';
  const body = interpolate(t(event.body) ?? '', {
    name: item.campaignName,
    successful: item.successfulCount,
    failed: item.failedCount,
  });
  const unread = item.readAt === null;
  return (
    <UnstyledButton
      onClick={() => onOpen(item)}
      aria-label={`${title}: ${body}. ${t('notifications.openCampaign')}`}
      data-unread={unread || undefined}
      p="xs"
      w="100%"
    >
      <Group align="flex-start" wrap="nowrap" gap="sm">
        <Icon size={20} aria-hidden />
        <Stack gap={2} style={{ flex: 1 }}>
          <Text size="sm" fw={unread ? 700 : 500}>
            {title}
          </Text>
          <Text size="sm">{body}</Text>
          <Text size="xs" c="dimmed" component="time" dateTime={new Date(item.occurredAt).toISOString()}>
            {formatDate(item.occurredAt)}
          </Text>
        </Stack>
        {unread ? <Box w={8} h={8} bg="blue" role="img" aria-label={t('notifications.unread')} style={{ borderRadius: '50%' }} /> : null}
      </Group>
    </UnstyledButton>
  );
}

export function NotificationBell() {
  const { t } = useI18n();
  const { setRoute } = useApp();
  const client = useQueryClient();
  // Refreshed on a timer while the frame is shown; not guarded against overlap, the last answer wins.
  const list = useQuery({
    queryKey: notificationsQueryKey,
    queryFn: () => listNotifications(1, 20),
    refetchInterval: NOTIFICATION_REFRESH_MS,
  });
  const page = list.data ?? emptyPage();
  const [actionFailed, setActionFailed] = useState(false);
  const [open, setOpen] = useState(false);
  const error = list.isError || actionFailed;
  const firstLoad = list.isPending;
  const setPage = (change: (p: AppNotificationPage) => AppNotificationPage) =>
    client.setQueryData<AppNotificationPage>(notificationsQueryKey, (p) => change(p ?? emptyPage()));

  // A fresh answer replaces the failure of an earlier action.
  useEffect(() => setActionFailed(false), [list.dataUpdatedAt]);
  const load = () => void list.refetch();

  const toggle = () => {
    if (!open) load();
    setOpen(!open);
  };

  const markAll = () =>
    markAllNotificationsRead().then(
      () => {
        const now = Date.now();
        setPage((p) => ({ ...p, unread: 0, data: p.data.map((n) => (n.readAt === null ? { ...n, readAt: now } : n)) }));
        setActionFailed(false);
      },
      () => setActionFailed(true),
    );

  const clear = () =>
    clearNotifications().then(
      () => {
        setPage(() => emptyPage());
        setActionFailed(false);
      },
      () => setActionFailed(true),
    );

  const openItem = async (item: AppNotification) => {
    if (item.readAt === null) {
      try {
        await markNotificationRead(item.id);
        const now = Date.now();
        setPage((p) => ({
          ...p,
          unread: Math.max(0, p.unread - 1),
          data: p.data.map((n) => (n.id === item.id ? { ...n, readAt: now } : n)),
        }));
      } catch {
        setActionFailed(true);
      }
    }
    setOpen(false);
    setRoute('campaigns');
  };

  const label =
    page.unread > 0 ? interpolate(t('notifications.bellUnread') ?? '', { count: page.unread }) : (t('common.notifications') ?? '');

  return (
    // The bell sits in the fixed top bar, so the dropdown never needs hiding for a target scrolled away;
    // that check also hides it wherever layout sizes read as zero.
    <Popover
      opened={open}
      onChange={setOpen}
      position="bottom-end"
      width={360}
      shadow="md"
      closeOnEscape
      closeOnClickOutside
      hideDetached={false}
    >
      <Popover.Target>
        <Tooltip label={label} disabled={open}>
          <Indicator
            disabled={page.unread === 0}
            label={badgeText(page.unread)}
            size={18}
            color="red"
            offset={4}
            aria-hidden={undefined}
          >
            <ActionIcon variant="default" size="lg" aria-label={label} aria-expanded={open} onClick={toggle}>
              <IconBell size={18} />
            </ActionIcon>
          </Indicator>
        </Tooltip>
      </Popover.Target>
      <Popover.Dropdown role="region" aria-label={t('notifications.title')}>
        <Stack gap="xs">
          <div>
            <Text size="xs" c="dimmed">
              {t('notifications.campaignActivity')}
            </Text>
            <Text fw={700} component="h2" m={0} size="md">
              {t('notifications.title')}
            </Text>
          </div>
          <Group gap="xs">
            <Button size="compact-xs" variant="light" disabled={page.unread === 0} onClick={markAll}>
              {t('notifications.markAllRead')}
            </Button>
            <Button size="compact-xs" variant="subtle" disabled={page.total === 0} onClick={clear}>
              {t('notifications.clearAll')}
            </Button>
          </Group>
          {error ? (
            <Text role="alert" size="sm" c="red">
              {t('notifications.loadError')}
            </Text>
          ) : firstLoad ? (
            <Text size="sm">{t('common.loading')}</Text>
          ) : page.data.length === 0 ? (
            <div>
              <Text size="sm" fw={600}>
                {t('notifications.empty')}
              </Text>
              <Text size="sm" c="dimmed">
                {t('notifications.emptyDetail')}
              </Text>
            </div>
          ) : (
            <Stack gap={0} component="ul" style={{ listStyle: 'none', padding: 0, margin: 0 }}>
              {page.data.map((item) => (
                <li key={item.id}>
                  <NotificationItem item={item} onOpen={openItem} />
                </li>
              ))}
            </Stack>
          )}
        </Stack>
      </Popover.Dropdown>
    </Popover>
  );
}

