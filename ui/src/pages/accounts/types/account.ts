// The account record as the accounts page reads it from the snapshot.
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
