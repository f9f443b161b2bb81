import { send } from '@/generated/commandTable';

export const connectMessagingAccount = (accountId: string) => send('connectMessagingAccount', { accountId });
