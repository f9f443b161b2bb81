import type { BootstrapSnapshot, Preferences, SecurityStatus } from '@/lib/commands/types';
import type { AppNotification } from '@/pages/notifications/api/list-notifications';

export const defaultPreferences = (over: Partial<Preferences> = {}): Preferences => ({
  locale: 'en',
  theme: 'system',
  currency: 'MYR',
  notifications: false,
  unknownConsentPolicy: 'exclude',
  dateFormat: 'system',
  attachmentDownloadPolicy: 'manual',
  launchAtStartup: false,
  closeBehavior: 'tray',
  ...over,
});

export const securityStatus = (over: Partial<SecurityStatus> = {}): SecurityStatus => ({
  appLockEnabled: false,
  isLocked: false,
  autoLockMinutes: 15,
  lockOnMinimize: false,
  failedAttempts: 0,
  retryAfterSeconds: 0,
  secureStorageAvailable: true,
  locale: 'en',
  ...over,
});

export const snapshot = (over: Partial<BootstrapSnapshot> = {}): BootstrapSnapshot => ({
  workspaceName: 'Local workspace',
  preferences: defaultPreferences(),
  counts: { contacts: 0, activeCampaigns: 0, recentFailures: 0 },
  account: {
    id: null,
    displayName: '',
    identityDisplay: null,
    connectionState: 'not_configured',
    transportType: 'unconfigured',
    supportsText: false,
  },
  accountContext: { activeAccountId: null, accountScope: 'active' },
  accounts: [],
  platform: {
    systemTray: true,
    launchAtStartup: true,
    backgroundLongRunningJobs: true,
    localNotifications: true,
    fileSystemExport: true,
    shareSheet: false,
    biometricAuth: false,
    messagingTransportReceiveBackground: false,
    windowCloseBehavior: true,
  },
  database: {},
  recovery: {},
  ...over,
});

export const notification = (over: Partial<AppNotification> = {}): AppNotification => ({
  id: 'n1',
  eventType: 'campaign_completed',
  campaignName: 'Spring sale',
  successfulCount: 8,
  failedCount: 2,
  occurredAt: Date.UTC(2026, 2, 5, 6, 7),
  readAt: null,
  ...over,
});

/** The first page of a list answer that holds every row of `data`. */
export const firstPage = <T>(data: T[], pageSize: number) => ({ data, total: data.length, page: 1, pageSize });

export const notificationPage = (data: AppNotification[], unread = data.filter((n) => n.readAt === null).length) => ({
  ...firstPage(data, 20),
  unread,
});

/** Makes the window report a given width to `(max-width: Npx)` queries and a dark-scheme choice. */
export function setViewport(width: number, prefersDark = false) {
  window.matchMedia = ((query: string) => {
    const max = /max-width:\s*(\d+)px/.exec(query);
    // Reduced motion turns the component library's transitions off, which otherwise run on timers
    // that a busy machine can leave half-finished.
    const matches = max
      ? width <= Number(max[1])
      : query.includes('prefers-color-scheme: dark')
        ? prefersDark
        : query.includes('prefers-reduced-motion: reduce');
    return {
      matches,
      media: query,
      onchange: null,
      addListener: () => {},
      removeListener: () => {},
      addEventListener: () => {},
      removeEventListener: () => {},
      dispatchEvent: () => false,
    };
  }) as typeof window.matchMedia;
}
