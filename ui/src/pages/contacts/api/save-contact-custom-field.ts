import { send } from '@/generated/commandTable';
import type { CustomFieldDefinition, SaveCustomFieldDefinitionInput } from '../types/contact';

export const saveContactCustomField = (input: SaveCustomFieldDefinitionInput) =>
  send<CustomFieldDefinition>('saveContactCustomField', input);
