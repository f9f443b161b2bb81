// The start-up snapshot the frame shows: preferences, counts, accounts and platform.
import { send } from '@/generated/commandTable';
import type { BootstrapSnapshot } from '@/lib/commands/types';

export const bootstrapApp = () => send<BootstrapSnapshot>('bootstrapApp');
