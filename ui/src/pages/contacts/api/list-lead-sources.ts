import { send } from '@/generated/commandTable';
import type { LeadSource } from '../types/contact';

/** The active lead sources, for the filter and the editor. */
export const listLeadSources = () => send<LeadSource[]>('listLeadSources', false);
