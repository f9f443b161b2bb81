import { send } from '@/generated/commandTable';

/** Lifts an active suppression with an audited note; consent itself is not changed. */
export const reverseSuppression = (suppressionId: string, note: string) =>
  send<unknown>('reverseSuppression', { suppressionId, note, confirmed: true });
