// The one route table: names, navigation labels, icons and the page each route shows.
import {
  IconBrandWhatsapp,
  IconCalendarEvent,
  IconChartBar,
  IconLayoutDashboard,
  IconSettings,
  IconShieldCheck,
  IconSpeakerphone,
  IconTags,
  IconTemplate,
  IconTool,
  IconUsers,
  type Icon,
} from '@tabler/icons-react';
import type { QueryClient } from '@tanstack/react-query';
import { createElement, lazy, type ComponentType } from 'react';
import type { RouteName } from '@/config/route-names';
import { prefetchContactList, warmContactList } from '@/pages/contacts/api/prefetch-contact-list';
import { DashboardPage } from '@/pages/dashboard/DashboardPage';

export interface RouteDef {
  labelKey: string;
  icon: Icon;
  page: ComponentType | LazyPage;
  /** Starts loading what the page shows first, when the user chooses it (before its code has loaded). */
  prefetch?: (client: QueryClient) => void;
  /** Asks for what the page shows first once the frame has started, should it be chosen soon. */
  warm?: (client: QueryClient) => void;
}

/** A page in a module of its own; `preload` fetches the module ahead of the first visit. */
export type LazyPage = ComponentType & { preload: () => Promise<unknown> };

// Every page but the dashboard is its own module, loaded the first time its route is shown or
// when preloaded, whichever comes first; both share one request. A failed load is forgotten, so
// that the next attempt asks again. A page whose module has loaded renders at once: through
// React.lazy its first visit would suspend even then, and React holds back the reveal of a
// boundary's content until its fallback has been shown for a while (300 ms), which on a start
// was most of the wait between the click and the first rows.
export const lazyPage = <M extends Record<string, unknown>>(load: () => Promise<M>, name: keyof M & string): LazyPage => {
  let loading: Promise<{ default: ComponentType }> | undefined;
  let loaded: ComponentType | undefined;
  const preload = () =>
    (loading ??= load().then(
      (m) => {
        loaded = m[name] as ComponentType;
        return { default: loaded };
      },
      (error: unknown) => {
        loading = undefined;
        throw error;
      },
    ));
  const Lazy = lazy(preload);
  // A render that suspends on the module is never committed, so a page is always mounted by a
  // render after its load, which takes the direct path: the element type never changes under it.
  function Page() {
    return loaded ? createElement(loaded) : createElement(Lazy);
  }
  return Object.assign(Page, { preload });
};

export const routes: Record<RouteName, RouteDef> = {
  dashboard: { labelKey: 'nav.dashboard', icon: IconLayoutDashboard, page: DashboardPage },
  accounts: {
    labelKey: 'nav.waAccounts',
    icon: IconBrandWhatsapp,
    page: lazyPage(() => import('@/pages/accounts/WaAccountsPage'), 'WaAccountsPage'),
  },
  contacts: {
    labelKey: 'nav.contacts',
    icon: IconUsers,
    page: lazyPage(() => import('@/pages/contacts/ContactsPage'), 'ContactsPage'),
    prefetch: prefetchContactList,
    warm: warmContactList,
  },
  tags: { labelKey: 'nav.tags', icon: IconTags, page: lazyPage(() => import('@/pages/tags/CollectionsPage'), 'CollectionsPage') },
  campaigns: {
    labelKey: 'nav.campaigns',
    icon: IconSpeakerphone,
    page: lazyPage(() => import('@/pages/campaigns/CampaignsPage'), 'CampaignsPage'),
  },
  occasions: {
    labelKey: 'nav.occasions',
    icon: IconCalendarEvent,
    page: lazyPage(() => import('@/pages/occasions/OccasionsPage'), 'OccasionsPage'),
  },
  reports: { labelKey: 'nav.reports', icon: IconChartBar, page: lazyPage(() => import('@/pages/reports/ReportsPage'), 'ReportsPage') },
  consent: { labelKey: 'nav.consent', icon: IconShieldCheck, page: lazyPage(() => import('@/pages/consent/ConsentPage'), 'ConsentPage') },
  templates: {
    labelKey: 'nav.templates',
    icon: IconTemplate,
    page: lazyPage(() => import('@/pages/templates/TemplatesPage'), 'TemplatesPage'),
  },
  tools: { labelKey: 'nav.tools', icon: IconTool, page: lazyPage(() => import('@/pages/tools/ToolsPage'), 'ToolsPage') },
  settings: { labelKey: 'nav.settings', icon: IconSettings, page: lazyPage(() => import('@/pages/settings/SettingsPage'), 'SettingsPage') },
};

/**
 * Fetches the pages a user most often opens first, while the frame starts, so that their code is
 * ready by the time one is chosen. A failure only leaves the page to load on its first visit.
 */
export function preloadFirstPages(): void {
  for (const name of ['contacts'] as const) void (routes[name].page as LazyPage).preload().catch(() => undefined);
}

/**
 * Asks for the first answers of the pages that take part, once the frame has shown. Not left to
 * idle time: on a cold start the window is busy until the user's first click, and a request costs
 * the window next to nothing while it runs.
 */
export function warmFirstPages(client: QueryClient): void {
  for (const route of Object.values(routes)) route.warm?.(client);
}

/** The sidebar's groups: heading key (none for the first and last) and their routes. */
export const navigationGroups: Array<{ headingKey?: string; separated?: boolean; items: RouteName[] }> = [
  { items: ['dashboard'] },
  { headingKey: 'nav.crm', items: ['accounts', 'contacts', 'tags'] },
  { headingKey: 'nav.marketing', items: ['campaigns', 'occasions', 'reports', 'consent', 'templates'] },
  { separated: true, items: ['tools', 'settings'] },
];

/** The compact bottom navigation of narrow windows; the last entry reads "More". */
export const compactNavigation: Array<{ route: RouteName; labelKey: string }> = [
  { route: 'dashboard', labelKey: 'nav.dashboard' },
  { route: 'contacts', labelKey: 'nav.contacts' },
  { route: 'campaigns', labelKey: 'nav.campaigns' },
  { route: 'tags', labelKey: 'nav.tags' },
  { route: 'settings', labelKey: 'common.more' },
];
