import { send } from '@/generated/commandTable';
import type { SecurityStatus } from '@/lib/commands/types';

export const lockApp = () => send<SecurityStatus>('lockApp');
