import { send } from '@/generated/commandTable';

/** Asks the update service for a newer version; `manual` marks a check the user started. */
export const checkForUpdates = (manual: boolean) => send('checkForUpdates', manual);
