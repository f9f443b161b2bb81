import { send } from '@/generated/commandTable';
import type { ReplyTemplatePage, ReplyTemplateQuery } from '../types/template';

export const listReplyTemplates = (query: ReplyTemplateQuery) => send<ReplyTemplatePage>('listReplyTemplates', query);
