import { screen, waitFor, within } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { describe, expect, it } from 'vitest';
import type { CampaignReportSummary } from '@/lib/campaigns/records';
import { reportDetail, reportSummary } from '@/test/campaign-records';
import { failsWith, installFakeBridge } from '@/test/fakeBridge';
import { firstPage } from '@/test/fixtures';
import { runPageSuite } from '@/test/page-suite';
import { currentAccount, renderPage } from '@/test/render-page';
import { ReportsPage } from './ReportsPage';

const page = (rows: CampaignReportSummary[]) => firstPage(rows, 50);

runPageSuite('reports page', {
  install: () => installFakeBridge({ list_campaign_reports: page([reportSummary()]) }),
  installFailing: () =>
    installFakeBridge({
      list_campaign_reports: failsWith('VALIDATION_ERROR', 'errors.validation', 'invalid campaign page bounds'),
    }),
  render: () => renderPage(ReportsPage, 'reports'),
  heading: 'Reports',
  loadedText: 'Summer sale',
  errorText: 'invalid campaign page bounds',
});

describe('reports page', () => {
  it('asks for the current account\u2019s first 50 reports, and for all without one', async () => {
    const bridge = installFakeBridge({ list_campaign_reports: page([]) });
    const view = renderPage(ReportsPage, 'reports', currentAccount('acc-a'));
    await waitFor(() => expect(bridge.callsOf('list_campaign_reports')).toEqual([{ query: { page: 1, pageSize: 50, accountId: 'acc-a' } }]));
    view.rerenderWith(currentAccount(null));
    await waitFor(() => expect(bridge.callsOf('list_campaign_reports').at(-1)).toEqual({ query: { page: 1, pageSize: 50 } }));
    expect(screen.getByText('No campaign reports yet')).toBeInTheDocument();
    expect(screen.getByText('Reports appear when a campaign starts, pauses, completes, fails, or is cancelled.')).toBeInTheDocument();
  });

  it('names an occasion\u2019s rule, or its account when the rule has no name, and shows the row\u2019s figures', async () => {
    installFakeBridge({
      list_campaign_reports: page([
        reportSummary({ reportKind: 'occasion', occasionRuleName: 'Birthdays' }, { id: 'a', name: 'Birthday wishes' }),
        reportSummary({ reportKind: 'occasion', occasionRuleName: null }, { id: 'b', name: 'Anniversary' }),
        reportSummary({ acknowledged: 7, failed: 2, pending: 1, attempted: 9 }, { id: 'c', name: 'Promo', totalRecipients: 10 }),
      ]),
    });
    renderPage(ReportsPage, 'reports');
    const row = async (name: string) => within((await screen.findByText(name)).closest('button') as HTMLElement);
    expect((await row('Birthday wishes')).getByText('Occasion · Birthdays · Jun 2, 2026')).toBeInTheDocument();
    expect((await row('Anniversary')).getByText('Occasion · Kedai Aisyah · Jun 2, 2026')).toBeInTheDocument();
    const promo = await row('Promo');
    expect(promo.getByText('Kedai Aisyah · Jun 2, 2026')).toBeInTheDocument();
    expect(promo.getByText('Completed')).toBeInTheDocument();
    expect(['7', '2', '1'].map((n) => promo.getByText(n).parentElement?.textContent)).toEqual(['7 Accepted', '2 Failed', '1 Pending']);
  });

  it('opens a report in the list\u2019s place and reloads the list on the way back', async () => {
    const bridge = installFakeBridge({
      list_campaign_reports: page([reportSummary()]),
      get_campaign_report: reportDetail(),
    });
    renderPage(ReportsPage, 'reports');
    await userEvent.click((await screen.findByText('Summer sale')).closest('button') as HTMLElement);
    expect(await screen.findByRole('group', { name: 'Campaign outcome summary' })).toBeInTheDocument();
    expect(bridge.callsOf('get_campaign_report')).toEqual([{ query: { campaignId: 'cmp-1', page: 1, pageSize: 100 } }]);
    expect(screen.queryByRole('heading', { name: 'Reports' })).toBeNull();

    bridge.handlers.list_campaign_reports = page([reportSummary({}, { name: 'Summer sale, renamed' })]);
    await userEvent.click(screen.getByRole('button', { name: 'Back to reports' }));
    expect(await screen.findByText('Summer sale, renamed')).toBeInTheDocument();
    expect(bridge.callsOf('list_campaign_reports')).toHaveLength(2);
  });

  it('keeps the list with the error when a report cannot be opened', async () => {
    installFakeBridge({
      list_campaign_reports: page([reportSummary()]),
      get_campaign_report: failsWith('NOT_FOUND', 'errors.notFound'),
    });
    renderPage(ReportsPage, 'reports');
    await userEvent.click((await screen.findByText('Summer sale')).closest('button') as HTMLElement);
    expect(await screen.findByRole('alert')).toHaveTextContent('The local database could not complete the operation.');
    expect(screen.getByText('Summer sale')).toBeInTheDocument();
  });
});
