import { send } from '@/generated/commandTable';

export const disconnectMessagingAccount = (accountId: string) => send('disconnectMessagingAccount', { accountId });
