import { send } from '@/generated/commandTable';
import type { LeadSource } from '../types/contact';

/** Creates a lead source by name (no id), or renames the one whose id is given. */
export const saveLeadSource = (input: { id?: string; name: string }) => send<LeadSource>('saveLeadSource', input);
