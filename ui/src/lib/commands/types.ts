// Records the frame reads from the back end. Pages add their own types beside their api/ calls.

export type Locale = 'en' | 'zh-CN' | 'ms-MY';
export type ThemePreference = 'system' | 'light' | 'dark';
export type DateFormat = 'system' | 'dmy' | 'mdy' | 'ymd';

export interface Preferences {
  locale: string;
  theme: string;
  currency: string;
  notifications: boolean;
  unknownConsentPolicy: string;
  dateFormat: string;
  attachmentDownloadPolicy: string;
  launchAtStartup: boolean;
  closeBehavior: string;
}

export interface SecurityStatus {
  appLockEnabled: boolean;
  isLocked: boolean;
  autoLockMinutes?: number;
  lockOnMinimize?: boolean;
  failedAttempts?: number;
  retryAfterSeconds: number;
  secureStorageAvailable?: boolean;
  locale: string;
}

export interface ActiveAccountSummary {
  id: string | null;
  displayName: string;
  identityDisplay: string | null;
  connectionState: string;
  transportType: string;
  supportsText: boolean;
}

export interface MessagingAccount {
  id: string;
  displayName: string;
  identityDisplay?: string | null;
  connectionState: string;
  [member: string]: unknown;
}

export interface AccountContext {
  activeAccountId: string | null;
  accountScope: string;
}

export interface PlatformCapabilities {
  systemTray: boolean;
  launchAtStartup: boolean;
  backgroundLongRunningJobs: boolean;
  localNotifications: boolean;
  fileSystemExport: boolean;
  shareSheet: boolean;
  biometricAuth: boolean;
  messagingTransportReceiveBackground: boolean;
  windowCloseBehavior: boolean;
}

export interface BootstrapSnapshot {
  workspaceName: string;
  preferences: Preferences;
  counts: { contacts: number; activeCampaigns: number; recentFailures: number };
  account: ActiveAccountSummary;
  accountContext: AccountContext;
  accounts: MessagingAccount[];
  platform: PlatformCapabilities;
  database: Record<string, unknown>;
  recovery: Record<string, unknown>;
}

/** A record passed through to the back end unchanged; its page owns the precise type. */
export type Payload = Record<string, unknown>;
