import { send } from '@/generated/commandTable';

export const clearNotifications = () => send('clearNotifications');
