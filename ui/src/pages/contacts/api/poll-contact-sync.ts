import { send } from '@/generated/commandTable';
import type { ContactSyncResult } from './run-contact-sync';

export const pollContactSync = () => send<ContactSyncResult>('contactSyncPoll');
