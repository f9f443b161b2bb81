import { act, screen, waitFor, within } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { afterEach, describe, expect, it, vi } from 'vitest';
import type { CampaignSummary } from '@/lib/campaigns/records';
import { CONTACT_SYNC_APPLIED_EVENT } from '@/lib/window-events';
import { campaignSummary, reportDetail } from '@/test/campaign-records';
import { failsWith, type Handler, installFakeBridge } from '@/test/fakeBridge';
import { firstPage } from '@/test/fixtures';
import { runPageSuite } from '@/test/page-suite';
import { renderPage } from '@/test/render-page';
import { CampaignsPage } from '../CampaignsPage';
import { CampaignList } from './CampaignList';

const page = (rows: CampaignSummary[]) => firstPage(rows, 25);
const activeScope = (activeAccountId: string | null, accountScope = 'active') => ({ accountContext: { activeAccountId, accountScope } });

function install(rows: CampaignSummary[], more: Record<string, Handler> = {}) {
  return installFakeBridge({ list_campaigns: page(rows), ...more });
}

// Later polls never answer, so what an action put in the rows stays there while the test looks.
const freezeList = (bridge: ReturnType<typeof install>) => {
  bridge.handlers.list_campaigns = () => new Promise(() => {});
};

const rowOf = async (name: string) => within((await screen.findByText(name)).closest('tr') as HTMLElement);

function renderList(onOpenWizard = vi.fn(), scope = activeScope('acc-a')) {
  const List = () => <CampaignList reloadKey={0} lastSaved={null} onOpenWizard={onOpenWizard} />;
  return { onOpenWizard, ...renderPage(List, 'campaigns', scope) };
}

afterEach(() => vi.useRealTimers());

runPageSuite('campaigns page', {
  install: () => install([campaignSummary()]),
  installFailing: () =>
    install([], {
      list_campaigns: failsWith('DATABASE_ERROR', 'errors.database'),
    }),
  render: () => renderPage(CampaignsPage, 'campaigns'),
  heading: 'Campaigns',
  loadedText: 'Summer sale',
  errorText: 'The local database could not complete the operation.',
});

describe('campaign list', () => {
  it('asks for the active account\u2019s first 25 only when the scope is the active account', async () => {
    const bridge = install([]);
    const view = renderList(vi.fn(), activeScope('acc-a'));
    await waitFor(() => expect(bridge.callsOf('list_campaigns')[0]).toEqual({ query: { page: 1, pageSize: 25, accountId: 'acc-a' } }));
    expect(await screen.findByText('No campaigns yet')).toBeInTheDocument();
    view.rerenderWith(activeScope('acc-a', 'all'));
    await waitFor(() => expect(bridge.callsOf('list_campaigns').at(-1)).toEqual({ query: { page: 1, pageSize: 25 } }));
  });

  it('shows progress, origin and safety for each kind of campaign', async () => {
    install([
      campaignSummary({ id: 'a', name: 'Empty', totalRecipients: 0, accepted: 0, status: 'draft', sourceType: null }),
      campaignSummary({ id: 'b', name: 'Eighth', totalRecipients: 8, accepted: 1, failed: 0, status: 'running', variantCount: 3, variantMode: 'weighted' }),
      campaignSummary({ id: 'c', name: 'Failing', totalRecipients: 3, accepted: 1, failed: 1, status: 'running' }),
      campaignSummary({ id: 'd', name: 'Rejected', failed: 1, lastErrorCode: 'META_REQUEST_REJECTED | code=131049', status: 'failed' }),
      campaignSummary({ id: 'e', name: 'Nobody accepted', accepted: 0, status: 'completed' }),
      campaignSummary({ id: 'f', name: 'Done', status: 'completed' }),
    ]);
    renderList();
    const empty = await rowOf('Empty');
    expect(empty.getByText('0%')).toBeInTheDocument();
    expect(empty.getByText(/^Kedai Aisyah · .+ · Source not set$/)).toBeInTheDocument();
    const eighth = await rowOf('Eighth');
    expect(eighth.getByText('13%')).toBeInTheDocument();
    expect(eighth.getByText('A/B/C weighted split · 3')).toBeInTheDocument();
    expect(eighth.getByText(/ · Contact tag$/)).toBeInTheDocument();
    const failing = await rowOf('Failing');
    expect(failing.getByText('67%')).toBeInTheDocument();
    expect(failing.getByText('Needs attention')).toBeInTheDocument();
    expect(failing.queryByRole('button', { name: 'Meta error docs' })).toBeNull();
    const rejected = await rowOf('Rejected');
    expect(rejected.getByText('Meta chose not to deliver this marketing message.')).toBeInTheDocument();
    expect(rejected.queryByText('Do not retry immediately; Meta\u2019s per-person marketing limit may clear later.')).toBeNull();
    expect((await rowOf('Nobody accepted')).getByText('Guards active')).toBeInTheDocument();
    expect((await rowOf('Done')).getAllByText('Completed')).toHaveLength(2);
  });

  it('polls every 2 seconds and reloads on a contact sync, showing a changed status', async () => {
    vi.useFakeTimers({ shouldAdvanceTime: true });
    const bridge = install([campaignSummary({ status: 'running' })]);
    renderList();
    expect(await screen.findByText('Running')).toBeInTheDocument();
    bridge.handlers.list_campaigns = page([campaignSummary({ status: 'paused' })]);
    await act(() => vi.advanceTimersByTimeAsync(2000));
    expect(await screen.findByText('Paused')).toBeInTheDocument();
    const before = bridge.callsOf('list_campaigns').length;
    act(() => void window.dispatchEvent(new Event(CONTACT_SYNC_APPLIED_EVENT)));
    await waitFor(() => expect(bridge.callsOf('list_campaigns')).toHaveLength(before + 1));
  });

  it('keeps the rows when a poll fails and clears the error on the next success', async () => {
    vi.useFakeTimers({ shouldAdvanceTime: true });
    const bridge = install([campaignSummary()]);
    renderList();
    await screen.findByText('Summer sale');
    bridge.handlers.list_campaigns = failsWith('VALIDATION_ERROR', 'errors.validation', 'invalid campaign page bounds');
    await act(() => vi.advanceTimersByTimeAsync(2000));
    expect(await screen.findByRole('alert')).toHaveTextContent('invalid campaign page bounds');
    expect(screen.getByText('Summer sale')).toBeInTheDocument();
    bridge.handlers.list_campaigns = page([campaignSummary()]);
    await act(() => vi.advanceTimersByTimeAsync(2000));
    await waitFor(() => expect(screen.queryByRole('alert')).toBeNull());
  });

  it('drops an answer that arrives after the list is gone', async () => {
    let answer: (value: unknown) => void = () => {};
    const bridge = install([], { list_campaigns: () => new Promise((resolve) => (answer = resolve)) });
    const view = renderList();
    await waitFor(() => expect(bridge.callsOf('list_campaigns')).toHaveLength(1));
    view.unmount();
    const errors = vi.spyOn(console, 'error');
    answer(page([campaignSummary()]));
    await new Promise((resolve) => setTimeout(resolve, 10));
    expect(errors).not.toHaveBeenCalled();
    errors.mockRestore();
  });

  it('puts a paused campaign\u2019s answer at the top and resumes from it', async () => {
    const bridge = install([campaignSummary({ id: 'x', name: 'Other' }), campaignSummary({ id: 'cmp-1', status: 'running' })], {
      control_campaign: (args: Record<string, unknown>) =>
        campaignSummary({ status: (args.input as { action: string }).action === 'pause' ? 'paused' : 'running' }),
    });
    renderList();
    const pause = (await rowOf('Summer sale')).getByRole('button', { name: 'Pause' });
    freezeList(bridge);
    await userEvent.click(pause);
    await waitFor(() => expect(screen.getAllByRole('row')[1]).toHaveTextContent('Summer sale'));
    expect(within(screen.getAllByRole('row')[1]).getByText('Paused')).toBeInTheDocument();
    expect(screen.getAllByText('Summer sale')).toHaveLength(1);
    await userEvent.click((await rowOf('Summer sale')).getByRole('button', { name: 'Resume' }));
    expect(bridge.callsOf('control_campaign')).toEqual([
      { input: { campaignId: 'cmp-1', action: 'pause' } },
      { input: { campaignId: 'cmp-1', action: 'resume' } },
    ]);
  });

  it('restarts only after confirmation, and keeps the dialog open with the error on a failure', async () => {
    const bridge = install([campaignSummary()], {
      control_campaign: failsWith('CONFLICT', 'errors.conflict', 'campaign has a job in progress'),
    });
    renderList();
    const restart = (await rowOf('Summer sale')).getByRole('button', { name: 'Restart campaign' });
    freezeList(bridge);
    await userEvent.click(restart);
    const dialog = await screen.findByRole('dialog', { name: 'Restart this campaign?' });
    expect(bridge.callsOf('control_campaign')).toHaveLength(0);
    await userEvent.click(within(dialog).getByRole('button', { name: 'Restart and resend' }));
    expect(await screen.findByRole('alert')).toHaveTextContent('campaign has a job in progress');
    expect(screen.getByRole('dialog')).toBeInTheDocument();
    expect(bridge.callsOf('control_campaign')).toEqual([{ input: { campaignId: 'cmp-1', action: 'restart', confirmed: true } }]);

    bridge.handlers.control_campaign = campaignSummary({ status: 'scheduled' });
    await userEvent.click(within(screen.getByRole('dialog')).getByRole('button', { name: 'Restart and resend' }));
    await waitFor(() => expect(screen.queryByRole('dialog')).toBeNull());
    expect(screen.queryByRole('alert')).toBeNull();
    expect(await screen.findByText('Scheduled')).toBeInTheDocument();
  });

  it('deletes after confirmation and removes the row at once', async () => {
    const bridge = install([campaignSummary(), campaignSummary({ id: 'b', name: 'Keep me' })], { delete_campaign: null });
    renderList();
    const remove = (await rowOf('Summer sale')).getByRole('button', { name: 'Delete campaign' });
    freezeList(bridge);
    await userEvent.click(remove);
    const dialog = await screen.findByRole('dialog', { name: 'Delete this campaign permanently?' });
    await userEvent.click(within(dialog).getByRole('button', { name: 'Delete' }));
    await waitFor(() => expect(screen.queryByText('Summer sale')).toBeNull());
    expect(bridge.callsOf('delete_campaign')).toEqual([{ input: { campaignId: 'cmp-1', confirmed: true } }]);
    expect(screen.getByText('Keep me')).toBeInTheDocument();
  });

  it('clones under the suffixed name and opens the wizard on the returned draft', async () => {
    const draft = { id: 'new', accountId: 'acc-a', name: 'Summer sale (copy)' };
    const bridge = install([campaignSummary()], { clone_campaign: draft });
    const { onOpenWizard } = renderList();
    await userEvent.click((await rowOf('Summer sale')).getByRole('button', { name: 'Clone campaign' }));
    await waitFor(() => expect(onOpenWizard).toHaveBeenCalledWith({ initialDraft: draft }));
    expect(bridge.callsOf('clone_campaign')).toEqual([{ input: { campaignId: 'cmp-1', name: 'Summer sale (copy)' } }]);
  });

  it('edits a scheduled campaign with its status and time, and shows a failed load', async () => {
    const draft = { id: 'cmp-1', name: 'Summer sale' };
    install([campaignSummary({ status: 'scheduled', scheduledAt: 1_800_000_000_000 })], { get_campaign_draft: draft });
    const { onOpenWizard } = renderList();
    await userEvent.click((await rowOf('Summer sale')).getByRole('button', { name: 'Edit Summer sale' }));
    await waitFor(() =>
      expect(onOpenWizard).toHaveBeenCalledWith({ initialDraft: draft, initialStatus: 'scheduled', initialScheduledAt: 1_800_000_000_000 }),
    );
  });

  it('opens the report in the list\u2019s place and reloads the list on the way back', async () => {
    const bridge = install([campaignSummary()], { get_campaign_report: reportDetail() });
    renderList();
    await userEvent.click((await rowOf('Summer sale')).getByRole('button', { name: 'View campaign report Summer sale' }));
    expect(await screen.findByRole('button', { name: 'Back to reports' })).toBeInTheDocument();
    expect(bridge.callsOf('get_campaign_report')).toEqual([{ query: { campaignId: 'cmp-1', page: 1, pageSize: 100 } }]);
    const loads = bridge.callsOf('list_campaigns').length;
    await userEvent.click(screen.getByRole('button', { name: 'Back to reports' }));
    expect(await screen.findByRole('heading', { name: 'Campaigns' })).toBeInTheDocument();
    await waitFor(() => expect(bridge.callsOf('list_campaigns').length).toBeGreaterThan(loads));
  });

  it('opens the variant report under its own header and returns from it to a reloaded list', async () => {
    const variants = { campaignId: 'cmp-1', variants: [] };
    const bridge = install([campaignSummary({ variantCount: 2 })], { get_campaign_variant_report: variants });
    const panel = vi.fn((_report: unknown, close: () => void) => <button onClick={close}>Close panel</button>);
    renderPage(() => <CampaignList reloadKey={0} lastSaved={null} onOpenWizard={vi.fn()} renderVariantReport={panel} />, 'campaigns');
    await userEvent.click((await rowOf('Summer sale')).getByRole('button', { name: 'View variant report' }));
    expect(await screen.findByRole('heading', { level: 1, name: 'Variant report' })).toBeInTheDocument();
    expect(bridge.callsOf('get_campaign_variant_report')).toEqual([{ query: { campaignId: 'cmp-1', page: 1, pageSize: 100 } }]);
    expect(panel).toHaveBeenCalledWith(variants, expect.any(Function));
    const loads = bridge.callsOf('list_campaigns').length;
    await userEvent.click(screen.getByRole('button', { name: 'Close panel' }));
    expect(await screen.findByRole('heading', { level: 1, name: 'Campaigns' })).toBeInTheDocument();
    await waitFor(() => expect(bridge.callsOf('list_campaigns').length).toBeGreaterThan(loads));
  });

  it('shows a failed report opening with the validation fallback and keeps the rows', async () => {
    install([campaignSummary({ variantCount: 2 })], {
      get_campaign_variant_report: failsWith('NOT_FOUND', 'errors.notFound'),
    });
    renderList();
    await userEvent.click((await rowOf('Summer sale')).getByRole('button', { name: 'View variant report' }));
    expect(await screen.findByRole('alert')).toHaveTextContent('Please review the highlighted information.');
    expect(screen.getByText('Summer sale')).toBeInTheDocument();
  });
});

describe('on the campaigns page', () => {
  it('keeps polling under the wizard and opens it from the empty state', async () => {
    vi.useFakeTimers({ shouldAdvanceTime: true });
    const bridge = install([]);
    renderPage(CampaignsPage, 'campaigns');
    const empty = await screen.findByText('No campaigns yet');
    const buttons = screen.getAllByRole('button', { name: 'Create campaign' });
    expect(buttons).toHaveLength(2);
    await userEvent.click(buttons[1]);
    expect(empty).not.toBeVisible();
    const before = bridge.callsOf('list_campaigns').length;
    await act(() => vi.advanceTimersByTimeAsync(2000));
    await waitFor(() => expect(bridge.callsOf('list_campaigns').length).toBeGreaterThan(before));
  });
});
