// The catalogue keys the variant report shows for a variant's allocation, a recipient's status
// and a recipient's response.
import type { VariantRecipientRow, VariantReportRow } from './types';

const STATUSES = new Set(['sending', 'acknowledged', 'failed', 'ambiguous', 'excluded']);

export const recipientStatusKey = (status: string) => `campaigns.recipientStatus.${STATUSES.has(status) ? status : 'pending'}`;

export const responseKey = (row: Pick<VariantRecipientRow, 'optedOut' | 'replied'>) =>
  row.optedOut ? 'campaigns.variants.optedOut' : row.replied ? 'campaigns.variants.replied' : 'campaigns.variants.noResponse';

/** Under a variant's name: its share for a weighted split, else its segment or the fallback. */
export function allocationLine(variant: Pick<VariantReportRow, 'allocation' | 'segmentName'>, variantMode: string, fallback: string): string {
  if (variantMode === 'weighted') return `${variant.allocation}%`;
  return variant.segmentName || fallback;
}
