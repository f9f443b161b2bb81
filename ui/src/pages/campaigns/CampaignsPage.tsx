// The campaigns page: the campaign list, and in its place the campaign wizard or a campaign's
// variant report while one is open.
import { useState } from 'react';
import { CampaignList } from './list/CampaignList';
import { VariantReportPanel } from './variant-report/VariantReportPanel';
import { CampaignWizard } from './wizard/CampaignWizard';
import type { CampaignSummary, WizardOpening } from './wizard/types';

export function CampaignsPage() {
  const [wizard, setWizard] = useState<WizardOpening | null>(null);
  const [reloadKey, setReloadKey] = useState(0);
  const [lastSaved, setLastSaved] = useState<CampaignSummary | null>(null);

  // The list stays mounted under the wizard, so its poll goes on while a campaign is composed.
  return (
    <>
      {wizard && (
        <CampaignWizard
          {...wizard}
          onSaved={setLastSaved}
          onClose={() => {
            setWizard(null);
            setReloadKey((key) => key + 1);
          }}
        />
      )}
      <div hidden={wizard !== null}>
        <CampaignList
          reloadKey={reloadKey}
          lastSaved={lastSaved}
          onOpenWizard={(opening) => setWizard(opening ?? {})}
          renderVariantReport={(report, close) => <VariantReportPanel report={report} onBack={close} />}
        />
      </div>
    </>
  );
}
