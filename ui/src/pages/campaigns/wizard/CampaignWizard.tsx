// The campaign wizard: the Meta template guide, then six steps that compose, preview, save and
// finalise a campaign.
import type { CampaignSummary, WizardOpening } from './types';

export interface CampaignWizardProps extends WizardOpening {
  accountId: string | null;
  /** Receives the summary answered by save or finalise. */
  onSaved: (summary: CampaignSummary) => void;
  /** Closes the wizard; the list reloads. */
  onClose: () => void;
}

export function CampaignWizard(_props: CampaignWizardProps) {
  return null;
}
