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
import { lazy, type ComponentType, type LazyExoticComponent } from 'react';
import type { RouteName } from '@/config/route-names';
import { DashboardPage } from '@/pages/dashboard/DashboardPage';


export interface RouteDef {
  labelKey: string;
  icon: Icon;
  page: ComponentType | LazyExoticComponent<ComponentType>;
}

// Every page but the dashboard is its own module, loaded the first time its route is shown.
const page = <M extends Record<string, unknown>>(load: () => Promise<M>, name: keyof M & string) =>
  lazy(() => load().then((m) => ({ default: m[name] as ComponentType })));

export const routes: Record<RouteName, RouteDef> = {
  dashboard: { labelKey: 'nav.dashboard', icon: IconLayoutDashboard, page: DashboardPage },
  accounts: {
    labelKey: 'nav.waAccounts',
    icon: IconBrandWhatsapp,
    page: page(() => import('@/pages/accounts/WaAccountsPage'), 'WaAccountsPage'),
  },
  contacts: {
    labelKey: 'nav.contacts',
    icon: IconUsers,
    page: page(() => import('@/pages/contacts/ContactsPage'), 'ContactsPage'),
  },
  tags: { labelKey: 'nav.tags', icon: IconTags, page: page(() => import('@/pages/tags/CollectionsPage'), 'CollectionsPage') },
  campaigns: {
    labelKey: 'nav.campaigns',
    icon: IconSpeakerphone,
    page: page(() => import('@/pages/campaigns/CampaignsPage'), 'CampaignsPage'),
  },
  occasions: {
    labelKey: 'nav.occasions',
    icon: IconCalendarEvent,
    page: page(() => import('@/pages/occasions/OccasionsPage'), 'OccasionsPage'),
  },
  reports: { labelKey: 'nav.reports', icon: IconChartBar, page: page(() => import('@/pages/reports/ReportsPage'), 'ReportsPage') },
  consent: { labelKey: 'nav.consent', icon: IconShieldCheck, page: page(() => import('@/pages/consent/ConsentPage'), 'ConsentPage') },
  templates: {
    labelKey: 'nav.templates',
    icon: IconTemplate,
    page: page(() => import('@/pages/templates/TemplatesPage'), 'TemplatesPage'),
  },
  tools: { labelKey: 'nav.tools', icon: IconTool, page: page(() => import('@/pages/tools/ToolsPage'), 'ToolsPage') },
  settings: { labelKey: 'nav.settings', icon: IconSettings, page: page(() => import('@/pages/settings/SettingsPage'), 'SettingsPage') },
};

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
