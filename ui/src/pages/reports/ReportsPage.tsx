// The reports page: the report summaries of the campaigns that have started, newest change first,
// and the report of one of them in the list's place. It loads on showing and on a change of the
// current account, not on a timer.
import { Loader, Stack } from '@mantine/core';
import { useMemo, useState } from 'react';
import { CampaignReportView } from '@/components/campaign-report/CampaignReportView';
import { getCampaignReport } from '@/components/campaign-report/api/get-campaign-report';
import { EmptyState } from '@/components/EmptyState';
import { ErrorAlert } from '@/components/ErrorAlert';
import { PageHeader } from '@/components/PageHeader';
import { useApp } from '@/lib/app-context';
import type { CampaignReportDetail } from '@/lib/campaigns/records';
import { detailOrFixedKeyText } from '@/lib/errorDisplay';
import { usePageText } from '@/lib/use-page-text';
import { useLatestRequest } from '@/lib/use-latest-request';
import { listCampaignReports } from './api/list-campaign-reports';
import { ReportRow } from './components/ReportRow';

export function ReportsPage() {
  const { snapshot } = useApp();
  const { t, locale } = usePageText();
  const accountId = snapshot.account.id ?? null;
  const [reloads, setReloads] = useState(0);
  const list = useLatestRequest(() => listCampaignReports(accountId), [accountId, reloads]);
  const [open, setOpen] = useState<CampaignReportDetail | null>(null);
  const [openingId, setOpeningId] = useState<string | null>(null);
  const [openError, setOpenError] = useState('');
  const formatDay = useMemo(() => {
    const format = new Intl.DateTimeFormat(locale, { dateStyle: 'medium' });
    return (epochMs: number) => format.format(new Date(epochMs));
  }, [locale]);

  const openReport = async (campaignId: string) => {
    setOpeningId(campaignId);
    setOpenError('');
    try {
      setOpen(await getCampaignReport(campaignId));
    } catch (failure) {
      setOpenError(detailOrFixedKeyText(failure, t, 'errors.database') ?? '');
    } finally {
      setOpeningId(null);
    }
  };

  if (open) {
    return (
      <CampaignReportView
        report={open}
        onBack={() => {
          setOpen(null);
          setReloads((n) => n + 1);
        }}
      />
    );
  }

  const summaries = list.data?.data ?? [];
  const error = list.error ? detailOrFixedKeyText(list.error, t, 'errors.database') : openError;
  return (
    <Stack gap="md">
      <PageHeader title={t('reports.title')} subtitle={t('reports.subtitle')} />
      <ErrorAlert message={error} />
      {list.data === undefined && list.loading ? (
        <Loader size="sm" aria-label={t('common.loading')} />
      ) : list.data !== undefined && summaries.length === 0 ? (
        <EmptyState title={t('reports.empty')} detail={t('reports.emptyHelp')} />
      ) : (
        <Stack gap="xs">
          {summaries.map((summary) => (
            <ReportRow
              key={summary.campaign.id}
              summary={summary}
              formatDay={formatDay}
              opening={openingId === summary.campaign.id}
              onOpen={() => void openReport(summary.campaign.id)}
            />
          ))}
        </Stack>
      )}
    </Stack>
  );
}
