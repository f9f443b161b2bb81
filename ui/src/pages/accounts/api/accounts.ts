// The account commands as the accounts page uses them, with the records it reads.
import { commandClient } from '@/lib/commands/client';
import type { MessagingAccount } from '@/lib/commands/types';

export interface AccountCapabilities {
  supportsText: boolean;
  supportsImages: boolean;
  supportsVideo: boolean;
  supportsDocuments: boolean;
  supportsVoice: boolean;
}

export interface AccountRecord extends MessagingAccount {
  transportType: string;
  lastConnectedAt: number | null;
  lastErrorCode: string | null;
  capabilities: AccountCapabilities;
  metaCloud: { wabaId: string; phoneNumberId: string; graphApiVersion: string } | null;
}

export interface SendingHealthAssessment {
  accountId: string;
  level: string;
  localHeuristicScore: number;
  reasons: string[];
  metrics: {
    failureRatePercent: number;
    replies: number;
    optOuts: number;
    unknownConsent: number;
    queuePending: number;
    queueRunning: number;
    queuePaused: number;
  };
}

export interface AccountDiagnostics {
  account: { id: string };
  adapter: { status: string; detailCode: string | null };
  recentEvents: Array<{ state: string; errorCode: string | null; occurredAt: number }>;
}

export interface MetaCloudAccountInput {
  displayName: string;
  wabaId: string;
  phoneNumberId: string;
  accessToken: string;
}

export const accountsApi = {
  listSendingHealth: () => commandClient.listAccountSendingHealth() as Promise<SendingHealthAssessment[]>,
  createMetaCloud: (input: MetaCloudAccountInput) => commandClient.createMetaCloudAccount({ ...input }),
  connect: (id: string) => commandClient.connectMessagingAccount(id),
  reconnect: (id: string) => commandClient.reconnectMessagingAccount(id),
  disconnect: (id: string) => commandClient.disconnectMessagingAccount(id),
  remove: (id: string) => commandClient.removeMessagingAccount(id, true),
  diagnostics: (id: string) => commandClient.messagingAccountDiagnostics(id) as Promise<AccountDiagnostics>,
};
