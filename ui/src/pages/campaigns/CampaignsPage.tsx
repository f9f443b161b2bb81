// The campaigns page: the campaign list, and in its place the campaign wizard while one is open.
import { Button } from '@mantine/core';
import { IconPlus } from '@tabler/icons-react';
import { useState } from 'react';
import { PageHeader } from '@/components/PageHeader';
import { useApp } from '@/lib/app-context';
import { usePageText } from '@/lib/use-page-text';
import { CampaignList } from './list/CampaignList';
import { CampaignWizard } from './wizard/CampaignWizard';
import type { CampaignSummary, WizardOpening } from './wizard/types';

export function CampaignsPage() {
  const { snapshot } = useApp();
  const { t } = usePageText();
  const accountId = snapshot.accountContext.activeAccountId ?? null;
  const [wizard, setWizard] = useState<WizardOpening | null>(null);
  const [reloadKey, setReloadKey] = useState(0);
  const [lastSaved, setLastSaved] = useState<CampaignSummary | null>(null);

  if (wizard) {
    return (
      <CampaignWizard
        {...wizard}
        accountId={accountId}
        onSaved={setLastSaved}
        onClose={() => {
          setWizard(null);
          setReloadKey((key) => key + 1);
        }}
      />
    );
  }
  return (
    <>
      <PageHeader
        title={t('nav.campaigns')}
        actions={
          <Button leftSection={<IconPlus size={16} />} onClick={() => setWizard({})}>
            {t('campaigns.create')}
          </Button>
        }
      />
      {/* The campaign list */}
      <CampaignList
        accountId={accountId}
        reloadKey={reloadKey}
        lastSaved={lastSaved}
        onOpenWizard={(opening) => setWizard(opening ?? {})}
        onOpenVariantReport={() => undefined}
      />
    </>
  );
}
