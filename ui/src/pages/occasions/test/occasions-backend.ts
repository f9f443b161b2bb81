// A back end for the occasions page over in-memory rules, upcoming items and runs.
import { installFakeBridge, type Handler } from '@/test/fakeBridge';
import { firstPage } from '@/test/fixtures';
import type { OccasionRule, OccasionRun, OccasionTemplate, UpcomingOccasion } from '../types/occasion';

export function rule(over: Partial<OccasionRule> = {}): OccasionRule {
  return {
    id: 'r1',
    accountId: 'acc-a',
    accountName: 'Kedai A',
    name: 'Birthday wishes',
    description: '',
    occasionType: 'birthday',
    dateFieldKey: 'birthday',
    defaultTemplateId: 'tpl-a',
    templateName: 'birthday_wish',
    templateLanguage: 'en_US',
    matchPreferredLanguage: true,
    audience: { tagIds: [], excludedTagIds: [], contactIds: [], consentStates: ['opted_in'] },
    schedule: {
      offsetDays: 0,
      sendTime: '09:00',
      timeZone: 'Asia/Kuala_Lumpur',
      missedRunPolicy: 'catch_up',
      catchUpHours: 24,
      feb29Policy: 'feb_28',
      startsOn: null,
      endsOn: null,
    },
    status: 'draft',
    nextRunAt: null,
    lastRunAt: null,
    ...over,
  };
}

export function upcoming(over: Partial<UpcomingOccasion> = {}): UpcomingOccasion {
  return {
    ruleId: 'r1',
    ruleName: 'Birthday wishes',
    contactId: 'c1',
    contactName: 'Aisyah Rahman',
    phone: '+60123456789',
    eventDate: '2026-12-20',
    sendAt: Date.UTC(2026, 11, 20, 1),
    templateName: 'birthday_wish',
    templateLanguage: 'en_US',
    occurrenceKey: 'birthday:2026-12-20',
    status: 'eligible',
    exclusionReason: null,
    ...over,
  };
}

export function run(over: Partial<OccasionRun> = {}): OccasionRun {
  return { id: 'run1', ruleId: 'r1', ruleName: 'Birthday wishes', scheduledAt: Date.UTC(2026, 10, 2, 1), status: 'completed', queuedCount: 4, accepted: 3, failed: 1, ...over };
}

export const template = (over: Partial<OccasionTemplate> = {}): OccasionTemplate => ({
  id: 'tpl-a',
  name: 'birthday_wish',
  category: 'MARKETING',
  language: 'en_US',
  accountId: 'acc-a',
  reviewStatus: 'reviewed',
  metaStatus: 'APPROVED',
  ...over,
});

export interface OccasionsStore {
  rules: OccasionRule[];
  upcoming: UpcomingOccasion[];
  runs: OccasionRun[];
  templates: OccasionTemplate[];
}

/** Answers every list of the page from `store`; a skip removes its item. */
export function installOccasionsBackend(seed: Partial<OccasionsStore> = {}, extra: Record<string, Handler> = {}) {
  const store: OccasionsStore = { rules: [rule()], upcoming: [upcoming()], runs: [run()], templates: [template()], ...seed };
  const page = <T,>(data: T[]) => firstPage(data, 50);
  const bridge = installFakeBridge({
    list_occasions: () => ({ ...page(store.rules), summary: { active: 2, upcoming30Days: 1, attention: 3 } }),
    list_upcoming_occasions: () => page(store.upcoming),
    list_occasion_runs: () => page(store.runs),
    list_tags: page([{ id: 'tag-vip', name: 'VIP' }]),
    list_reply_templates: () => ({ ...page(store.templates), categories: [] }),
    list_contacts: page([
      { id: 'c1', displayName: 'Aisyah Rahman', phone: '+60123456789' },
      { id: 'c2', displayName: 'Lim Wei', phone: null },
    ]),
    list_contact_custom_fields: [],
    get_occasion: (args: Record<string, unknown>) => {
      const { id } = args.input as { id: string };
      const found = store.rules.find((r) => r.id === id)!;
      const { accountName: _a, templateName: _t, templateLanguage: _l, nextRunAt: _n, lastRunAt: _r, ...input } = found;
      return input;
    },
    control_occasion: null,
    save_occasion: (args: Record<string, unknown>) => rule(args.input as Partial<OccasionRule>),
    preview_occasion: { eligible: 1, excluded: 1, missingPhone: 0, missingDate: 0, occurrences: [upcoming(), upcoming({ contactId: 'c2', contactName: 'Lim Wei', status: 'excluded', exclusionReason: 'consent' })], canActivate: true, blockReasons: [] },
    test_occasion: 'queued',
    skip_occasion: (args: Record<string, unknown>) => {
      const { contactId, occurrenceKey } = args.input as UpcomingOccasion;
      store.upcoming = store.upcoming.filter((u) => u.contactId !== contactId || u.occurrenceKey !== occurrenceKey);
      return null;
    },
    ...extra,
  });
  return { bridge, store };
}
