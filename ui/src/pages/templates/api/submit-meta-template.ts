import { send } from '@/generated/commandTable';
import type { ReplyTemplateRecord, TemplateForm } from '../types/template';

export const submitMetaTemplate = (input: { accountId: string; appId?: string; template: Omit<TemplateForm, 'reviewStatus'> }) =>
  send<ReplyTemplateRecord>('submitMetaTemplate', input);
