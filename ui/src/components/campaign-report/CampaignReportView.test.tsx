import { screen, waitFor, within } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { describe, expect, it, vi } from 'vitest';
import { axeViolations } from '@/test/axe';
import { reportDetail, reportRecipient, reportSummary } from '@/test/campaign-records';
import { failsWith, installFakeBridge } from '@/test/fakeBridge';
import { renderWithProviders } from '@/test/render';
import { CampaignReportView } from './CampaignReportView';

const pausedReport = () =>
  reportDetail({
    summary: reportSummary({ pending: 2 }, { status: 'paused' }),
    recipients: [
      reportRecipient({ id: 'r-new', displayName: 'Ben Tan', status: 'pending', attemptCount: 0, sentAt: null }),
      reportRecipient({ id: 'r-retry', displayName: 'Chong Wei', status: 'pending', attemptCount: 1 }),
      reportRecipient({ id: 'r-done', displayName: 'Aisyah Rahman' }),
      reportRecipient({ id: 'r-nameless', displayName: '', destination: '+60111', status: 'pending', attemptCount: 0 }),
    ],
  });

const tiles = () =>
  within(screen.getByRole('group', { name: 'Campaign outcome summary' }))
    .getAllByText(/./)
    .map((node) => node.textContent);

describe('CampaignReportView', () => {
  it('shows the six outcome figures, with both kinds of exclusion under Excluded', () => {
    const report = reportDetail({
      summary: reportSummary({ attempted: 5, acknowledged: 3, failed: 2, pending: 1, excludedAtSend: 2 }, { totalRecipients: 9, excluded: 3 }),
    });
    renderWithProviders(<CampaignReportView report={report} onBack={() => {}} />);
    expect(tiles()).toEqual(['Recipients', '9', 'Attempted', '5', 'Accepted', '3', 'Failed', '2', 'Pending', '1', 'Excluded', '5']);
  });

  it('shows the details, with Not available for absent instants and the template fallbacks', () => {
    const report = reportDetail({
      summary: reportSummary({ metaTemplateName: null, metaTemplateLanguage: null, startedAt: null, completedAt: 0 }, { sourceType: null }),
    });
    renderWithProviders(<CampaignReportView report={report} onBack={() => {}} />);
    expect(screen.getByText('Kedai Aisyah · Template not recorded')).toBeInTheDocument();
    const values = within(screen.getByRole('region', { name: 'Campaign details' })).getAllByRole('definition');
    expect(values.map((v) => v.textContent)).toEqual([
      'Source not set',
      'Template not recorded',
      'Not available',
      'Jun 1, 2026, 9:30 AM',
      'Not available',
      'Not available',
      '1',
      'Not available',
    ]);
    expect(screen.getByText('No recorded errors')).toBeInTheDocument();
    expect(screen.queryByText('Recurring run history')).toBeNull();
  });

  it('explains each recorded error with its count and each failed recipient across its row', () => {
    const report = reportDetail({
      summary: reportSummary({ errors: [{ code: 'RATE_LIMITED', count: 2 }] }),
      recipients: [reportRecipient({ status: 'failed', lastErrorCode: 'META_REQUEST_REJECTED | code=131049' })],
    });
    renderWithProviders(<CampaignReportView report={report} onBack={() => {}} />);
    expect(screen.getByText('130429 · 2')).toBeInTheDocument();
    expect(screen.getByText('Meta chose not to deliver this marketing message.').closest('td')).toHaveAttribute('colspan', '4');
  });

  it('sums failed and unconfirmed recipients of a run under Failed', () => {
    const report = reportDetail({
      runs: [{ runNumber: 2, status: 'completed', scheduledAt: null, startedAt: 1, completedAt: Date.UTC(2026, 5, 3, 8, 0), totalRecipients: 6, acknowledged: 3, failed: 2, ambiguous: 1, excluded: 0 }],
    });
    renderWithProviders(<CampaignReportView report={report} onBack={() => {}} />);
    const run = within(screen.getByRole('region', { name: 'Recurring run history' }));
    expect(run.getByText('Run 2')).toBeInTheDocument();
    expect(run.getByText('3 Accepted · 3 Failed')).toBeInTheDocument();
  });

  it('offers the paused actions only on a paused campaign and only for never-attempted pending recipients', () => {
    const view = renderWithProviders(<CampaignReportView report={pausedReport()} onBack={() => {}} />);
    expect(screen.getByRole('button', { name: 'Refresh unsent audience' })).toBeEnabled();
    const removable = screen.getAllByRole('button', { name: /^Remove unsent recipient/ }).map((b) => b.getAttribute('aria-label'));
    expect(removable).toEqual(['Remove unsent recipient Ben Tan', 'Remove unsent recipient +60111']);

    const running = pausedReport();
    running.summary.campaign.status = 'running';
    view.unmount();
    renderWithProviders(<CampaignReportView report={running} onBack={() => {}} />);
    expect(screen.queryByRole('button', { name: 'Refresh unsent audience' })).toBeNull();
    expect(screen.queryByRole('button', { name: /^Remove unsent recipient/ })).toBeNull();
  });

  it('replaces the report with the answer of an action, and keeps it with the error on a failure', async () => {
    const after = pausedReport();
    after.recipients = after.recipients.filter((r) => r.id !== 'r-new');
    after.recipientTotal = 3;
    const bridge = installFakeBridge({ remove_paused_campaign_recipient: after });
    renderWithProviders(<CampaignReportView report={pausedReport()} onBack={() => {}} />);
    await userEvent.click(screen.getByRole('button', { name: 'Remove unsent recipient Ben Tan' }));
    await waitFor(() => expect(screen.queryByText('Ben Tan')).toBeNull());
    expect(bridge.callsOf('remove_paused_campaign_recipient')).toEqual([{ input: { campaignId: 'cmp-1', recipientId: 'r-new' } }]);

    bridge.handlers.refresh_paused_campaign_audience = failsWith('CONFLICT', 'errors.conflict', 'campaign is not paused');
    await userEvent.click(screen.getByRole('button', { name: 'Refresh unsent audience' }));
    expect(await screen.findByRole('alert')).toHaveTextContent('campaign is not paused');
    expect(screen.getByText('Chong Wei')).toBeInTheDocument();
    expect(screen.getByRole('button', { name: 'Refresh unsent audience' })).toBeEnabled();

    bridge.handlers.refresh_paused_campaign_audience = failsWith('CONFLICT', 'errors.conflict');
    await userEvent.click(screen.getByRole('button', { name: 'Refresh unsent audience' }));
    expect(await screen.findByText('The action conflicts with the current state.')).toBeInTheDocument();
  });

  it('disables both actions while one runs', async () => {
    let answer: (value: unknown) => void = () => {};
    installFakeBridge({ refresh_paused_campaign_audience: () => new Promise((resolve) => (answer = resolve)) });
    renderWithProviders(<CampaignReportView report={pausedReport()} onBack={() => {}} />);
    await userEvent.click(screen.getByRole('button', { name: 'Refresh unsent audience' }));
    expect(screen.getByRole('button', { name: 'Refresh unsent audience' })).toBeDisabled();
    expect(screen.getByRole('button', { name: 'Remove unsent recipient Ben Tan' })).toBeDisabled();
    answer(pausedReport());
    await waitFor(() => expect(screen.getByRole('button', { name: 'Refresh unsent audience' })).toBeEnabled());
  });

  it('goes back through its opener and passes axe', async () => {
    const onBack = vi.fn();
    renderWithProviders(<CampaignReportView report={pausedReport()} onBack={onBack} />);
    await userEvent.click(screen.getByRole('button', { name: 'Back to reports' }));
    expect(onBack).toHaveBeenCalledOnce();
    expect(await axeViolations(document.body)).toEqual([]);
  });
});
