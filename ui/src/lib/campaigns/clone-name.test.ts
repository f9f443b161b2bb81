import { expect, it } from 'vitest';
import { cloneName } from './clone-name';

const long = 'a'.repeat(110) + 'bcd   efgh';

it.each([
  ['a short name', 'Summer sale', '(copy)', 'Summer sale (copy)'],
  ['a 120-character name keeps 113', 'x'.repeat(120), '(copy)', `${'x'.repeat(113)} (copy)`],
  ['a name cut before spaces loses them', long, '(copy)', `${'a'.repeat(110)}bcd (copy)`],
  ['trailing spaces of a short name', 'Promo  ', '(salinan)', 'Promo (salinan)'],
  ['an astral character is never split', '😀'.repeat(120), '(copy)', `${'😀'.repeat(113)} (copy)`],
  ['a suffix longer than the limit keeps one character', 'Name', 's'.repeat(130), `N ${'s'.repeat(130)}`],
  ['a Chinese suffix', '夏季促销', '（副本）', '夏季促销 （副本）'],
])('%s', (_label, name, suffix, expected) => {
  expect(cloneName(name, suffix)).toBe(expected);
});
