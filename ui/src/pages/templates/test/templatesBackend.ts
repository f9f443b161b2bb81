// A back end for the templates page over an in-memory list of templates.
import { defaultMetaTemplateConfig } from '@/lib/meta-template/model';
import { installFakeBridge, type Handler } from '@/test/fakeBridge';
import type { ReplyTemplateRecord } from '../types/template';

export function templateRecord(over: Partial<ReplyTemplateRecord> = {}): ReplyTemplateRecord {
  return {
    id: 'tpl-1',
    kind: 'template',
    name: 'order_update',
    shortcut: null,
    category: 'UTILITY',
    body: 'Hi {{first_name}}, your order is ready.',
    variables: ['first_name'],
    missingValueBehavior: 'block',
    attachment: null,
    isActive: true,
    reviewStatus: 'draft',
    language: 'en_US',
    metaTemplateConfig: defaultMetaTemplateConfig(),
    accountId: 'acc-a',
    metaTemplateId: null,
    metaStatus: null,
    metaSyncedAt: null,
    metaSource: 'local',
    createdAt: Date.UTC(2026, 0, 2),
    updatedAt: Date.UTC(2026, 0, 2),
    archivedAt: null,
    ...over,
  };
}

export function installTemplatesBackend(templates: ReplyTemplateRecord[], extra: Record<string, Handler> = {}) {
  const store = [...templates];
  return installFakeBridge({
    list_reply_templates: (args: Record<string, unknown>) => {
      const query = args.query as { includeArchived: boolean; pageSize: number };
      const rows = store.filter((r) => query.includeArchived || r.archivedAt === null);
      return { data: rows.slice(0, query.pageSize), total: rows.length, page: 1, pageSize: query.pageSize, categories: ['UTILITY'] };
    },
    list_contact_custom_fields: [],
    list_reusable_attachments: [],
    sync_meta_templates: { imported: 0, updated: 0, unavailable: 0, total: 0, syncedAt: 1 },
    ...extra,
  });
}
