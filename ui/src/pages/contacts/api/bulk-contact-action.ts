import { send } from '@/generated/commandTable';
import type { BulkAction } from '../types/contact';

export const bulkContactAction = (contactIds: string[], action: BulkAction) =>
  send<{ affected: number }>('bulkContactAction', { contactIds, action, confirmed: true });
