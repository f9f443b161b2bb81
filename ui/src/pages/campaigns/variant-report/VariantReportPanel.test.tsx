import { screen, within } from '@testing-library/react';
import { describe, expect, it, vi } from 'vitest';
import { renderWithProviders } from '@/test/render';
import { allocationLine, recipientStatusKey, responseKey } from './labels';
import type { CampaignVariantReport } from './types';
import { VariantReportPanel } from './VariantReportPanel';

const counts = { assigned: 10, attempted: 9, acknowledged: 7, failed: 1, unconfirmed: 1, replies: 3, optOuts: 2 };
const report: CampaignVariantReport = {
  campaignId: 'cmp-1',
  campaignName: 'Spring split',
  variantMode: 'weighted',
  variants: [
    { id: 'v-a', name: 'Variant A', allocation: 60, segmentName: null, ...counts },
    { id: 'v-b', name: 'Variant B', allocation: 40, segmentName: null, ...counts, assigned: 4321 },
  ],
  recipients: [
    { id: 'r-1', displayName: '', destination: '+60111', variantName: 'Variant A', status: 'ambiguous', replied: true, optedOut: true },
    { id: 'r-2', displayName: 'Ben', destination: '+60222', variantName: 'Variant B', status: 'queued', replied: true, optedOut: false },
  ],
};

describe('variant report labels', () => {
  it.each([
    ['sending', 'campaigns.recipientStatus.sending'],
    ['ambiguous', 'campaigns.recipientStatus.ambiguous'],
    ['queued', 'campaigns.recipientStatus.pending'],
  ])('status %s', (status, key) => expect(recipientStatusKey(status)).toBe(key));

  it.each([
    [{ optedOut: true, replied: true }, 'campaigns.variants.optedOut'],
    [{ optedOut: false, replied: true }, 'campaigns.variants.replied'],
    [{ optedOut: false, replied: false }, 'campaigns.variants.noResponse'],
  ])('response %j', (row, key) => expect(responseKey(row)).toBe(key));

  it.each([
    ['weighted', null, '25%'],
    ['segment', 'Big spenders', 'Big spenders'],
    ['segment', null, 'Fallback'],
    ['single', '', 'Fallback'],
  ])('allocation line for %s / %j', (mode, segmentName, line) => {
    expect(allocationLine({ allocation: 25, segmentName }, mode, 'Fallback')).toBe(line);
  });
});

describe('VariantReportPanel', () => {
  it('shows the columns, the weighted shares and the recipient sample', () => {
    const onBack = vi.fn();
    renderWithProviders(<VariantReportPanel report={report} onBack={onBack} />);
    expect(screen.getByText('A/B/C weighted split')).toBeInTheDocument();
    const headers = screen.getAllByRole('columnheader').map((cell) => cell.textContent);
    expect(headers).toEqual(['Variant', 'Assigned', 'Attempted', 'Acknowledged', 'Failed', 'Unconfirmed', 'Replies', 'Opt-outs']);
    const rowB = screen.getAllByRole('row')[2];
    expect(within(rowB).getByText('40%')).toBeInTheDocument();
    expect(within(rowB).getByText('4,321')).toBeInTheDocument();
    const [first, second] = screen.getAllByTestId('variant-recipient');
    expect(first).toHaveTextContent('+60111');
    expect(first).toHaveTextContent('Unconfirmed');
    expect(first).toHaveTextContent('Opted out');
    expect(second).toHaveTextContent('Ben');
    expect(second).toHaveTextContent('Pending');
    expect(second).toHaveTextContent('Replied');
    screen.getByRole('button', { name: 'Back to campaigns' }).click();
    expect(onBack).toHaveBeenCalled();
  });
});
