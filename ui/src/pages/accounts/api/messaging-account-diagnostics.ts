import { send } from '@/generated/commandTable';

export interface AccountDiagnostics {
  account: { id: string };
  adapter: { status: string; detailCode: string | null };
  recentEvents: Array<{ state: string; errorCode: string | null; occurredAt: number }>;
}

export const messagingAccountDiagnostics = (accountId: string) =>
  send<AccountDiagnostics>('messagingAccountDiagnostics', { accountId });
