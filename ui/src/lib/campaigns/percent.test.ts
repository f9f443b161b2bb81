import { expect, it } from 'vitest';
import { roundedPercent } from './percent';

it.each([
  [0, 0, 0],
  [3, 0, 0],
  [1, 8, 13],
  [1, 3, 33],
  [2, 3, 67],
  [1, 200, 1],
  [1, 201, 0],
  [7, 7, 100],
  [9, 7, 129],
])('%i of %i is %i %', (part, whole, percent) => {
  expect(roundedPercent(part, whole)).toBe(percent);
});
