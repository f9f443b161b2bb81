import { send } from '@/generated/commandTable';
import type { ReplyTemplateRecord, TemplateForm } from '../types/template';

export const saveReplyTemplate = (input: TemplateForm) => send<ReplyTemplateRecord>('saveReplyTemplate', input);
