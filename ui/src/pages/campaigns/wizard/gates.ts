// When "Continue" may leave a step, and when the final button may finalise.
import type { MessagingAccount } from '@/lib/commands/types';
import { configurationPasses } from './config-check';
import type { WizardState } from './draft';
import type { CampaignPreview } from './types';

const TEMPLATE_NAME = /^[a-z0-9_]{1,512}$/;
const TEMPLATE_LANGUAGE = /^[A-Za-z0-9_-]{1,20}$/;

export interface GateContext {
  state: WizardState;
  accounts: readonly MessagingAccount[];
  selectedTemplateId: string | null;
  preview: CampaignPreview;
}

export function messagePasses({ state, selectedTemplateId }: Pick<GateContext, 'state' | 'selectedTemplateId'>): boolean {
  return (
    selectedTemplateId !== null &&
    state.messageBody.trim() !== '' &&
    TEMPLATE_NAME.test(state.templateName.trim()) &&
    TEMPLATE_LANGUAGE.test(state.templateLanguage.trim()) &&
    configurationPasses(state.config, state.messageBody, state.attachmentId)
  );
}

/** Whether the gate of step 1..6 passes; busy is the caller's to add. */
export function stepPasses(step: number, context: GateContext): boolean {
  const { state } = context;
  switch (step) {
    case 1:
      return state.name.trim() !== '' && context.accounts.some((account) => account.id === state.accountId);
    case 3:
      return messagePasses(context);
    case 4:
      return context.preview.canFinalize;
    case 5:
      return state.safetyAcknowledged;
    case 6:
      return !state.scheduleLater || state.scheduledText !== '';
    default:
      return true;
  }
}
