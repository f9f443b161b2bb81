import { send } from '@/generated/commandTable';
import type { CustomFieldDefinition } from '../types/template';

export const listContactCustomFields = () => send<CustomFieldDefinition[]>('listContactCustomFields', false);
