// Which row actions a campaign offers in its status, in the order the row shows them.

export type RowAction = 'edit' | 'viewDetails' | 'clone' | 'variantReport' | 'viewReport' | 'restart' | 'pause' | 'resume' | 'delete';

const shownFor: Array<[RowAction, (status: string, variantCount: number) => boolean]> = [
  ['edit', (s) => s === 'draft' || s === 'scheduled'],
  ['viewDetails', (s) => ['completed', 'cancelled', 'paused', 'failed'].includes(s)],
  ['clone', () => true],
  ['variantReport', (_s, variants) => variants > 0],
  ['viewReport', (s) => ['completed', 'running', 'paused', 'failed', 'cancelled'].includes(s)],
  ['restart', (s) => ['completed', 'failed', 'cancelled'].includes(s)],
  ['resume', (s) => s === 'paused'],
  ['pause', (s) => s === 'running' || s === 'scheduled'],
  ['delete', () => true],
];

export function rowActions(status: string, variantCount: number): RowAction[] {
  return shownFor.filter(([, shown]) => shown(status, variantCount)).map(([action]) => action);
}
