import { send } from '@/generated/commandTable';

export const markNotificationRead = (notificationId: string) => send('markNotificationRead', { notificationId });
