// The lock and secure-store status; the accounts page reads whether the token can be kept.
import { send } from '@/generated/commandTable';
import { queryRoots } from '@/lib/query-client';

export interface SecureStoreStatus {
  secureStorageAvailable?: boolean;
  [member: string]: unknown;
}

export const securityStatusQueryKey = [queryRoots.accounts, 'security-status'] as const;

export const getSecurityStatus = () => send<SecureStoreStatus>('getSecurityStatus');
