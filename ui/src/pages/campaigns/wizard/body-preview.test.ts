import { describe, expect, it } from 'vitest';
import { formatLine, formatWhatsApp, previewBody } from './body-preview';

describe('body preview', () => {
  it.each([
    ['sample contact values', 'Hi {{1}}, {{2}}', [{ key: '1', value: '{{first_name}}' }, { key: '2', value: 'from {{company}}' }], 'Hi Aisha, from Harbour Bakery'],
    ['a fixed value', 'Order {{order_id}}', [{ key: 'order_id', value: 'A-17' }], 'Order A-17'],
    ['an unmapped placeholder stays', 'Hi {{1}} and {{9}}', [{ key: '1', value: '{{email}}' }], 'Hi {{email}} and {{9}}'],
    ['display name and phone', '{{ 1 }}: {{2}}', [{ key: '1', value: '{{display_name}}' }, { key: '2', value: '{{phone}}' }], 'Aisha Rahman: +60 12-345 6789'],
  ])('fills %s', (_name, body, parameters, expected) => {
    expect(previewBody(body, parameters)).toBe(expected);
  });

  it.each([
    ['*sale* now', [{ style: 'bold', text: 'sale' }, { style: 'plain', text: ' now' }]],
    ['a _b_ ~c~ ```d e```', [
      { style: 'plain', text: 'a ' },
      { style: 'italic', text: 'b' },
      { style: 'plain', text: ' ' },
      { style: 'strike', text: 'c' },
      { style: 'plain', text: ' ' },
      { style: 'mono', text: 'd e' },
    ]],
    ['2 * 3 = 6', [{ style: 'plain', text: '2 * 3 = 6' }]],
  ])('formats %j', (line, runs) => {
    expect(formatLine(line)).toEqual(runs);
  });

  it('never carries a mark across lines', () => {
    expect(formatWhatsApp('*one\ntwo*')).toEqual([[{ style: 'plain', text: '*one' }], [{ style: 'plain', text: 'two*' }]]);
  });
});
