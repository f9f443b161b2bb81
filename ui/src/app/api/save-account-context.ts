import { send } from '@/generated/commandTable';
import type { AccountContext } from '@/lib/commands/types';

export const saveAccountContext = (input: AccountContext) => send('saveAccountContext', input);
