import { send } from '@/generated/commandTable';

export const deleteReplyTemplate = (id: string, kind: string) =>
  send<null>('deleteReplyTemplate', { id, kind, confirmed: true });
