import { send } from '@/generated/commandTable';
import type { ReplyTemplateRecord } from '../types/template';

export const archiveReplyTemplate = (id: string, kind: string) =>
  send<ReplyTemplateRecord>('archiveReplyTemplate', { id, kind, confirmed: true });
