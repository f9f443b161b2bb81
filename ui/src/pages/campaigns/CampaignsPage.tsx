// The campaigns page: the campaign list, and in its place the campaign wizard while one is open.
import { useState } from 'react';
import { useApp } from '@/lib/app-context';
import { CampaignList } from './list/CampaignList';
import { CampaignWizard } from './wizard/CampaignWizard';
import type { CampaignSummary, WizardOpening } from './wizard/types';

export function CampaignsPage() {
  const { snapshot } = useApp();
  const accountId = snapshot.accountContext.activeAccountId ?? null;
  const [wizard, setWizard] = useState<WizardOpening | null>(null);
  const [reloadKey, setReloadKey] = useState(0);
  const [lastSaved, setLastSaved] = useState<CampaignSummary | null>(null);

  // The list stays mounted under the wizard, so its poll goes on while a campaign is composed.
  return (
    <>
      {wizard && (
        <CampaignWizard
          {...wizard}
          accountId={accountId}
          onSaved={setLastSaved}
          onClose={() => {
            setWizard(null);
            setReloadKey((key) => key + 1);
          }}
        />
      )}
      <div hidden={wizard !== null}>
        <CampaignList reloadKey={reloadKey} lastSaved={lastSaved} onOpenWizard={(opening) => setWizard(opening ?? {})} />
      </div>
    </>
  );
}
