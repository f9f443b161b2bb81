import { send } from '@/generated/commandTable';

/** Removes after the page asked the user; the confirmation travels with the call. */
export const removeMessagingAccount = (accountId: string) =>
  send('removeMessagingAccount', { accountId, confirmed: true });
