import { expect, it } from 'vitest';
import { rowActions } from './row-actions';

it.each([
  ['draft', 0, ['edit', 'clone', 'delete']],
  ['scheduled', 0, ['edit', 'clone', 'pause', 'delete']],
  ['running', 0, ['clone', 'viewReport', 'pause', 'delete']],
  ['paused', 0, ['viewDetails', 'clone', 'viewReport', 'resume', 'delete']],
  ['completed', 0, ['viewDetails', 'clone', 'viewReport', 'restart', 'delete']],
  ['failed', 0, ['viewDetails', 'clone', 'viewReport', 'restart', 'delete']],
  ['cancelled', 0, ['viewDetails', 'clone', 'viewReport', 'restart', 'delete']],
  ['draft', 2, ['edit', 'clone', 'variantReport', 'delete']],
  ['running', 3, ['clone', 'variantReport', 'viewReport', 'pause', 'delete']],
])('a %s campaign with %i variants offers %j', (status, variants, actions) => {
  expect(rowActions(status, variants)).toEqual(actions);
});
