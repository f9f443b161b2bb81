import { send } from '@/generated/commandTable';

export const reconnectMessagingAccount = (accountId: string) => send('reconnectMessagingAccount', { accountId });
