import { send } from '@/generated/commandTable';
import type { ReusableAttachment } from '../types/template';

export const listReusableAttachments = () => send<ReusableAttachment[]>('listReusableAttachments');
