import { send } from '@/generated/commandTable';
import type { DateFieldDefinition } from '../types/occasion';

/** The active custom field definitions. */
export const listContactCustomFields = () => send<DateFieldDefinition[]>('listContactCustomFields', false);
