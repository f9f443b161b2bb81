import { send } from '@/generated/commandTable';

export const markAllNotificationsRead = () => send('markAllNotificationsRead');
