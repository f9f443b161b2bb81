import { send } from '@/generated/commandTable';

export interface SendingHealthAssessment {
  accountId: string;
  level: string;
  localHeuristicScore: number;
  reasons: string[];
  metrics: {
    failureRatePercent: number;
    replies: number;
    optOuts: number;
    unknownConsent: number;
    queuePending: number;
    queueRunning: number;
    queuePaused: number;
  };
}

export const listAccountSendingHealth = () => send<SendingHealthAssessment[]>('listAccountSendingHealth');
