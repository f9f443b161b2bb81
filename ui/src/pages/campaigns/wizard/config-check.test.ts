import { describe, expect, it } from 'vitest';
import type { MetaButton, MetaTemplateConfig } from '@/lib/meta-template/model';
import { configurationPasses, isValidButton, isValidButtonCombination } from './config-check';
import { wizardDefaultConfig } from './draft';

const config = (over: Partial<MetaTemplateConfig> = {}): MetaTemplateConfig => ({ ...wizardDefaultConfig(), ...over });
const numbered = (keys: string[]) => config({ bodyParameters: keys.map((key) => ({ key, value: '{{first_name}}' })) });
const button = (type: MetaButton['type'], over: Partial<MetaButton> = {}): MetaButton => ({ type, text: 'Open', value: 'x', ...over });

describe('configuration check of body and header', () => {
  const header = (over: Partial<MetaTemplateConfig['header']>) => ({ ...wizardDefaultConfig().header, ...over });
  it.each<[string, MetaTemplateConfig, string, string, boolean]>([
    ['numbered in order', numbered(['1', '2']), 'Hi {{1}}, order {{2}}.', '', true],
    ['numbered skipping a number', numbered(['1', '3']), 'Hi {{1}}, order {{3}}.', '', false],
    ['numbered out of order', numbered(['2', '1']), 'Hi {{2}}, order {{1}}.', '', false],
    ['a parameter too few', numbered(['1']), 'Hi {{1}}, order {{2}}.', '', false],
    ['a blank parameter value', config({ bodyParameters: [{ key: '1', value: ' ' }] }), 'Hi {{1}}.', '', false],
    ['named keys', config({ parameterFormat: 'named', bodyParameters: [{ key: 'order_id', value: 'x' }] }), 'Order {{ order_id }}.', '', true],
    ['named key from a digit', config({ parameterFormat: 'named', bodyParameters: [{ key: '1st', value: 'x' }] }), 'A {{1st}}.', '', false],
    ['named key upper case', config({ parameterFormat: 'named', bodyParameters: [{ key: 'Name', value: 'x' }] }), 'A {{Name}}.', '', false],
    ['no header with an attachment', config(), 'Hello.', 'att-1', false],
    ['image header without attachment', config({ header: header({ type: 'image' }) }), 'Hello.', '', false],
    ['image header with attachment', config({ header: header({ type: 'image' }) }), 'Hello.', 'att-1', true],
    ['text header with a filled parameter', config({ header: header({ type: 'text', text: 'Hi {{1}}', parameter: { key: '1', value: 'x' } }) }), 'Hello.', '', true],
    ['text header with two placeholders', config({ header: header({ type: 'text', text: '{{1}} {{2}}', parameter: { key: '1', value: 'x' } }) }), 'Hello.', '', false],
    ['text header with a blank parameter', config({ header: header({ type: 'text', text: 'Hi {{1}}' }) }), 'Hello.', '', false],
    ['location without address', config({ header: header({ type: 'location', latitude: '1', longitude: '2', locationName: 'Shop' }) }), 'Hello.', '', false],
    ['a placeholder in the footer', config({ footer: 'Bye {{1}}' }), 'Hello.', '', false],
  ])('%s', (_name, value, body, attachment, passes) => {
    expect(configurationPasses(value, body, attachment)).toBe(passes);
  });
});

describe('button check', () => {
  it.each<[string, MetaButton, boolean]>([
    ['static url by value', button('url', { value: 'https://shop.example/sale' }), true],
    ['static url without a host', button('url', { urlType: 'static', value: 'https://' }), false],
    ['static url of another scheme', button('url', { urlType: 'static', value: 'ftp://shop.example' }), false],
    ['dynamic url by value', button('url', { value: 'summer-sale' }), true],
    ['dynamic url suffix that is an address', button('url', { urlType: 'dynamic', value: 'https://shop.example/x' }), false],
    ['url with a placeholder is dynamic and begins with a scheme', button('url', { value: 'https://{{x}}' }), false],
    ['dynamic url blank', button('url', { urlType: 'dynamic', value: ' ' }), false],
    ['flow with a token and no flow id', button('flow', { value: 'tok-{{phone}}' }), true],
    ['flow with object data', button('flow', { value: 't', flowActionData: '{"a":"{{first_name}}"}' }), true],
    ['flow with array data', button('flow', { value: 't', flowActionData: '[]' }), false],
    ['flow token too long', button('flow', { value: 'x'.repeat(1025) }), false],
    ['voice call ttl 0', button('voice_call', { value: '', ttlMinutes: 0 }), false],
    ['voice call ttl 43200', button('voice_call', { value: '', ttlMinutes: 43_200 }), true],
    ['voice call text of 21', button('voice_call', { text: 'x'.repeat(21), value: '' }), false],
    ['copy code of 21', button('copy_code', { value: 'x'.repeat(21) }), false],
    ['text of 26', button('quick_reply', { text: 'x'.repeat(26) }), false],
    ['blank text', button('quick_reply', { text: '  ' }), false],
    ['phone without number', button('phone_number', { value: '' }), false],
  ])('%s', (_name, value, passes) => {
    expect(isValidButton(value)).toBe(passes);
  });

  const q = button('quick_reply');
  const u = button('url', { value: 'https://a.example' });
  it.each<[string, MetaButton[], boolean]>([
    ['ten quick replies', Array.from({ length: 10 }, () => q), true],
    ['quick replies around a url', [q, u, q], false],
    ['quick replies at the end', [u, q, q], true],
    ['three url buttons', [u, u, u], false],
    ['two flow buttons', [button('flow'), button('flow')], false],
  ])('combination: %s', (_name, buttons, passes) => {
    expect(isValidButtonCombination(buttons)).toBe(passes);
  });

  it('refuses more than ten buttons', () => {
    expect(configurationPasses(config({ buttons: Array.from({ length: 11 }, () => q) }), 'Hello.', '')).toBe(false);
  });
});
