import { queryRoots } from '@/lib/query-client';

export const accountKeys = {
  all: [queryRoots.accounts] as const,
  sendingHealth: [queryRoots.accounts, 'sending-health'] as const,
};
