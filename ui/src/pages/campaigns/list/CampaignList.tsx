// The campaign list of the campaigns page. For now it holds only the place where the list will
// be shown; the wizard is opened from the page's "Create campaign" button.
import type { CampaignSummary, WizardOpening } from '../wizard/types';

export interface CampaignListProps {
  accountId: string | null;
  /** Changes whenever the list must load again (the wizard was closed or saved). */
  reloadKey: number;
  /** The summary the wizard's last save or finalise answered, to show at the top. */
  lastSaved: CampaignSummary | null;
  /** Opens the wizard empty, on a draft to edit or on a clone's draft. */
  onOpenWizard: (opening?: WizardOpening) => void;
  /** Opens the variant report panel of a campaign with variants. */
  onOpenVariantReport: (campaignId: string) => void;
}

export function CampaignList(_props: CampaignListProps) {
  return <div data-testid="campaign-list" />;
}
