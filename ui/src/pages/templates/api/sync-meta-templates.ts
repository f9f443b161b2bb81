import { send } from '@/generated/commandTable';
import type { MetaTemplateSyncResult } from '../types/template';

export const syncMetaTemplates = (accountId: string) => send<MetaTemplateSyncResult>('syncMetaTemplates', { accountId });
