import { send } from '@/generated/commandTable';
import type { CustomFieldDefinition } from '../types/contact';

export const listContactCustomFields = (includeInactive: boolean) =>
  send<CustomFieldDefinition[]>('listContactCustomFields', includeInactive);
