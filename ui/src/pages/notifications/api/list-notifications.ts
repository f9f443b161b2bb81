// The newest page of campaign notifications with the unread count, as the bell shows them.
import { send } from '@/generated/commandTable';

export interface AppNotification {
  id: string;
  eventType: string;
  campaignId?: string | null;
  campaignName: string;
  successfulCount: number;
  failedCount: number;
  occurredAt: number;
  readAt: number | null;
}

export interface AppNotificationPage {
  data: AppNotification[];
  unread: number;
  total: number;
  page: number;
  pageSize: number;
}

export const notificationsQueryKey = ['notifications', 'list'] as const;

export const listNotifications = (page = 1, pageSize = 20) =>
  send<AppNotificationPage>('listNotifications', { page, pageSize });
