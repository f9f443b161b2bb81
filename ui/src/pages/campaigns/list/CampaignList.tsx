// The list half of the campaigns page: every campaign of the account scope with its status,
// progress and safety, polled every 2 seconds, and its row actions. A campaign report or the
// variant report takes the list's place; the list stays mounted and keeps polling meanwhile.
import { Alert, Button, Loader } from '@mantine/core';
import { IconPlus } from '@tabler/icons-react';
import { useEffect, useRef, useState, type ReactNode } from 'react';
import { CampaignReportView } from '@/components/campaign-report/CampaignReportView';
import { getCampaignReport } from '@/components/campaign-report/api/get-campaign-report';
import { EmptyState } from '@/components/EmptyState';
import { ListTable } from '@/components/ListTable';
import { PageHeader } from '@/components/PageHeader';
import { useApp } from '@/lib/app-context';
import { cloneName } from '@/lib/campaigns/clone-name';
import type { CampaignReportDetail, CampaignSummary } from '@/lib/campaigns/records';
import { detailOrFixedKeyText } from '@/lib/errorDisplay';
import { usePageText } from '@/lib/use-page-text';
import type { CampaignSummary as SavedSummary, WizardOpening } from '../wizard/types';
import { cloneCampaign } from './api/clone-campaign';
import { controlCampaign } from './api/control-campaign';
import { deleteCampaign } from './api/delete-campaign';
import { getCampaignDraft } from './api/get-campaign-draft';
import { getCampaignVariantReport } from '../variant-report/api';
import type { CampaignVariantReport } from '../variant-report/types';
import { ConfirmCampaignDialog } from './components/ConfirmCampaignDialog';
import { CampaignRow } from './components/CampaignRow';
import { useCampaignRows } from './hooks/use-campaign-rows';
import type { RowAction } from './row-actions';

export interface CampaignListProps {
  /** Changes whenever the list must load again (the wizard was closed). */
  reloadKey: number;
  /** The summary the wizard's last save or finalise answered, to show at the top. */
  lastSaved: SavedSummary | null;
  /** Opens the wizard empty, on a draft to edit or on a clone's draft. */
  onOpenWizard: (opening?: WizardOpening) => void;
  /** Shows a loaded variant report; the panel offers the way back through `onClose`. */
  renderVariantReport?: (report: CampaignVariantReport, onClose: () => void) => ReactNode;
}

type SubView = { kind: 'report'; report: CampaignReportDetail } | { kind: 'variants'; report: CampaignVariantReport } | null;

export function CampaignList({ reloadKey, lastSaved, onOpenWizard, renderVariantReport }: CampaignListProps) {
  const { snapshot } = useApp();
  const { t } = usePageText();
  const { activeAccountId, accountScope } = snapshot.accountContext;
  const scope = accountScope === 'active' && activeAccountId ? activeAccountId : null;
  const { rows, error: listError, reload, putFirst, remove } = useCampaignRows(scope);

  const [actionError, setActionError] = useState('');
  const [actingId, setActingId] = useState<string | null>(null);
  const [openingId, setOpeningId] = useState<string | null>(null);
  const [restarting, setRestarting] = useState<CampaignSummary | null>(null);
  const [deleting, setDeleting] = useState<CampaignSummary | null>(null);
  const [subView, setSubView] = useState<SubView>(null);
  const mounted = useRef(true);
  useEffect(() => {
    mounted.current = true;
    return () => {
      mounted.current = false;
    };
  }, []);

  const firstReloadKey = useRef(reloadKey);
  useEffect(() => {
    if (reloadKey !== firstReloadKey.current) reload();
  }, [reloadKey, reload]);
  useEffect(() => {
    if (lastSaved) putFirst(lastSaved as unknown as CampaignSummary);
  }, [lastSaved, putFirst]);

  /** Runs one row action: clears the shown error, holds the row, and reports a failure. */
  const act = async (campaign: CampaignSummary, work: () => Promise<void>): Promise<boolean> => {
    setActionError('');
    setActingId(campaign.id);
    try {
      await work();
      return true;
    } catch (failure) {
      if (mounted.current) setActionError(detailOrFixedKeyText(failure, t, 'errors.conflict') ?? '');
      return false;
    } finally {
      if (mounted.current) setActingId((id) => (id === campaign.id ? null : id));
    }
  };

  const open = async (campaign: CampaignSummary, load: () => Promise<SubView>) => {
    setActionError('');
    setOpeningId(campaign.id);
    try {
      const view = await load();
      if (mounted.current) setSubView(view);
    } catch (failure) {
      if (mounted.current) setActionError(detailOrFixedKeyText(failure, t, 'errors.validation') ?? '');
    } finally {
      if (mounted.current) setOpeningId((id) => (id === campaign.id ? null : id));
    }
  };

  const onAction = (campaign: CampaignSummary, action: RowAction) => {
    switch (action) {
      case 'edit':
        void act(campaign, async () => {
          const draft = await getCampaignDraft(campaign.id);
          onOpenWizard({ initialDraft: draft, initialStatus: campaign.status, initialScheduledAt: campaign.scheduledAt ?? undefined });
        });
        return;
      case 'clone':
        void act(campaign, async () => {
          const draft = await cloneCampaign(campaign.id, cloneName(campaign.name, t('campaigns.cloneSuffix')));
          onOpenWizard({ initialDraft: draft });
        });
        return;
      case 'viewDetails':
      case 'viewReport':
        void open(campaign, async () => ({ kind: 'report', report: await getCampaignReport(campaign.id) }));
        return;
      case 'variantReport':
        void open(campaign, async () => ({ kind: 'variants', report: await getCampaignVariantReport(campaign.id) }));
        return;
      case 'pause':
      case 'resume':
        void act(campaign, async () => putFirst(await controlCampaign(campaign.id, action)));
        return;
      case 'restart':
        setActionError('');
        setRestarting(campaign);
        return;
      case 'delete':
        setActionError('');
        setDeleting(campaign);
    }
  };

  const confirmRestart = async (campaign: CampaignSummary) => {
    if (await act(campaign, async () => putFirst(await controlCampaign(campaign.id, 'restart')))) setRestarting(null);
  };
  const confirmDelete = async (campaign: CampaignSummary) => {
    if (
      await act(campaign, async () => {
        await deleteCampaign(campaign.id);
        remove(campaign.id);
      })
    )
      setDeleting(null);
  };
  const closeSubView = () => {
    setSubView(null);
    reload();
  };

  if (subView?.kind === 'report') return <CampaignReportView report={subView.report} onBack={closeSubView} />;

  const errorLines = [listError ? detailOrFixedKeyText(listError, t, 'errors.database') : '', actionError].filter(Boolean);
  const createButton = (
    <Button leftSection={<IconPlus size={16} aria-hidden />} onClick={() => onOpenWizard()}>
      {t('campaigns.create')}
    </Button>
  );
  if (subView?.kind === 'variants') {
    return (
      <>
        <PageHeader title={t('campaigns.variants.report')} subtitle={t('campaigns.subtitle')} />
        {renderVariantReport?.(subView.report, closeSubView)}
      </>
    );
  }

  return (
    <>
      <PageHeader title={t('campaigns.title')} subtitle={t('campaigns.subtitle')} actions={createButton} />
      {errorLines.map((line) => (
        <Alert key={line} color="red" role="alert" mb="md">
          {line}
        </Alert>
      ))}
      {rows === undefined ? (
        !listError && <Loader size="sm" aria-label={t('common.loading')} />
      ) : rows.length === 0 ? (
        <EmptyState title={t('campaigns.empty')} detail={t('campaigns.emptyDetail')} action={createButton} />
      ) : (
        <ListTable
          minWidth={960}
          verticalSpacing="sm"
          headings={[t('campaigns.campaign'), t('common.status'), t('campaigns.recipients'), t('campaigns.progress'), t('campaigns.safety')]}
          actionsLabel={t('common.actions')}
        >
          {rows.map((campaign) => (
            <CampaignRow
              key={campaign.id}
              campaign={campaign}
              acting={actingId === campaign.id}
              opening={openingId === campaign.id}
              onAction={(action) => onAction(campaign, action)}
            />
          ))}
        </ListTable>
      )}
      <ConfirmCampaignDialog
        campaignName={restarting?.name ?? null}
        titleKey="campaigns.restartConfirmTitle"
        detailKey="campaigns.restartConfirmDetail"
        confirmKey="campaigns.restartConfirmAction"
        busy={restarting !== null && actingId === restarting.id}
        error={restarting ? actionError : ''}
        onCancel={() => setRestarting(null)}
        onConfirm={() => restarting && void confirmRestart(restarting)}
      />
      <ConfirmCampaignDialog
        campaignName={deleting?.name ?? null}
        titleKey="campaigns.deleteConfirmTitle"
        detailKey="campaigns.deleteConfirmDetail"
        confirmKey="common.delete"
        danger
        busy={deleting !== null && actingId === deleting.id}
        error={deleting ? actionError : ''}
        onCancel={() => setDeleting(null)}
        onConfirm={() => deleting && void confirmDelete(deleting)}
      />
    </>
  );
}
