import { send } from '@/generated/commandTable';
import type { SecurityStatus } from '@/lib/commands/types';

export const unlockApp = (pin: string) => send<SecurityStatus>('unlockApp', { pin });
