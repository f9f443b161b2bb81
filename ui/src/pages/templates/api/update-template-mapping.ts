import { send } from '@/generated/commandTable';
import type { MetaTemplateConfig } from '@/lib/meta-template/model';
import type { ReplyTemplateRecord } from '../types/template';

export const updateTemplateMapping = (input: { id: string; metaTemplateConfig: MetaTemplateConfig; attachmentId: string }) =>
  send<ReplyTemplateRecord>('updateTemplateMapping', input);
