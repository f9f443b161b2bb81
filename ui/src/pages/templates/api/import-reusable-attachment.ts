import { send } from '@/generated/commandTable';
import type { ReusableAttachment } from '../types/template';

/** Null when the file dialog was cancelled. */
export const importReusableAttachment = () => send<ReusableAttachment | null>('importReusableAttachment');
