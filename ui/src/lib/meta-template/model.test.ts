import { describe, expect, it } from 'vitest';
import {
  buttonUrlType,
  CONTACT_FIELD_KEYS,
  convertParameterFormat,
  defaultMetaTemplateConfig,
  deriveBodyParameters,
  extractPlaceholders,
  hasBodyBoundaryVariable,
  knownVariableKeys,
  META_TEMPLATE_LANGUAGES,
  metaLanguageName,
  type MetaParameter,
} from './model';

const known = knownVariableKeys(['vip_level']);

describe('extractPlaceholders', () => {
  it.each([
    ['Hi {{ name }}, order {{2}}', ['name', '2']],
    ['{{a}}{{a}}', ['a', 'a']],
    ['{{a{b}} and {{}}', ['']],
    ['no braces {single}', []],
  ])('%s', (text, expected) => {
    expect(extractPlaceholders(text)).toEqual(expected);
  });
});

describe('hasBodyBoundaryVariable', () => {
  it.each([
    ['{{1}} hi', true],
    ['hi {{first_name}}', true],
    ['  {{variable_1}}  ', true],
    ['hi {{1}} there', false],
    ['{{First}} hi', false],
    ['{{0}} hi', false],
    ['{{1000}} hi', false],
    ['', false],
    ['   ', false],
  ])('%j is %s', (body, expected) => {
    expect(hasBodyBoundaryVariable(body)).toBe(expected);
  });
});

describe('deriveBodyParameters', () => {
  const cases: Array<{ name: string; body: string; current: MetaParameter[]; expected: MetaParameter[] }> = [
    {
      name: 'unknown keys take the known key at their position',
      body: '{{name}} {{order_id}}',
      current: [],
      expected: [
        { key: 'name', value: '{{first_name}}' },
        { key: 'order_id', value: '{{last_name}}' },
      ],
    },
    {
      name: 'a known key maps to itself',
      body: 'Hi {{email}} and {{custom.vip_level}}',
      current: [],
      expected: [
        { key: 'email', value: '{{email}}' },
        { key: 'custom.vip_level', value: '{{custom.vip_level}}' },
      ],
    },
    {
      name: 'a mapped value is kept, an empty one too',
      body: 'A {{name}} B {{code}} C',
      current: [
        { key: 'name', value: 'Friend' },
        { key: 'code', value: '' },
      ],
      expected: [
        { key: 'name', value: 'Friend' },
        { key: 'code', value: '' },
      ],
    },
    {
      name: 'a renamed placeholder drops its old mapping',
      body: 'A {{renamed}} B',
      current: [{ key: 'name', value: 'Friend' }],
      expected: [{ key: 'renamed', value: '{{first_name}}' }],
    },
    {
      name: 'a repeated placeholder gives two rows',
      body: 'A {{x}} B {{x}} C',
      current: [],
      expected: [
        { key: 'x', value: '{{first_name}}' },
        { key: 'x', value: '{{last_name}}' },
      ],
    },
  ];
  it.each(cases)('$name', ({ body, current, expected }) => {
    expect(deriveBodyParameters(body, current, known)).toEqual(expected);
  });

  it('falls back on the last known key past the end', () => {
    const body = Array.from({ length: 21 }, (_, i) => `{{v${i}}}`).join(' ');
    const derived = deriveBodyParameters(body, [], CONTACT_FIELD_KEYS);
    expect(derived[20]).toEqual({ key: 'v20', value: '{{notes}}' });
  });
});

describe('convertParameterFormat', () => {
  const cases = [
    {
      name: 'named to numbered keeps the values',
      body: 'Hi {{name}} and {{order_id}}',
      parameters: [
        { key: 'name', value: '{{first_name}}' },
        { key: 'order_id', value: 'A-1' },
      ],
      format: 'numbered' as const,
      expected: {
        body: 'Hi {{1}} and {{2}}',
        bodyParameters: [
          { key: '1', value: '{{first_name}}' },
          { key: '2', value: 'A-1' },
        ],
      },
    },
    {
      name: 'numbered to named takes the mapped contact key, else variable_n',
      body: 'Hi {{1}}, code {{2}}, again {{3}}.',
      parameters: [
        { key: '1', value: '{{first_name}}' },
        { key: '2', value: 'fixed' },
        { key: '3', value: '{{first_name}}' },
      ],
      format: 'named' as const,
      expected: {
        body: 'Hi {{first_name}}, code {{variable_2}}, again {{first_name_3}}.',
        bodyParameters: [
          { key: 'first_name', value: '{{first_name}}' },
          { key: 'variable_2', value: 'fixed' },
          { key: 'first_name_3', value: '{{first_name}}' },
        ],
      },
    },
    {
      name: 'a placeholder without a parameter takes the known key at its position',
      body: 'A {{x}} B {{y}} C',
      parameters: [{ key: 'x', value: '{{custom.vip_level}}' }],
      format: 'numbered' as const,
      expected: {
        body: 'A {{1}} B {{2}} C',
        bodyParameters: [
          { key: '1', value: '{{custom.vip_level}}' },
          { key: '2', value: '{{last_name}}' },
        ],
      },
    },
  ];
  it.each(cases)('$name', ({ body, parameters, format, expected }) => {
    const before = structuredClone(parameters);
    expect(convertParameterFormat(body, parameters, format, known)).toEqual(expected);
    expect(parameters).toEqual(before);
  });
});

describe('buttonUrlType', () => {
  it.each([
    [{ value: 'https://x.test/a' }, 'static'],
    [{ value: '  HTTP://x.test/a ' }, 'static'],
    [{ value: '{{1}}' }, 'dynamic'],
    [{ value: 'https://x.test/{{1}}' }, 'dynamic'],
    [{ value: 'ftp://x.test' }, 'dynamic'],
    [{ value: 'https://x.test/a', urlType: 'dynamic' as const }, 'dynamic'],
    [{ value: '{{1}}', urlType: 'static' as const }, 'static'],
  ])('%j is %s', (button, expected) => {
    expect(buttonUrlType(button)).toBe(expected);
  });
});

describe('configuration and languages', () => {
  it('gives a fresh default each time', () => {
    const first = defaultMetaTemplateConfig();
    first.buttons.push({ type: 'quick_reply', text: 'x', value: 'reply' });
    expect(defaultMetaTemplateConfig()).toEqual({
      parameterFormat: 'named',
      bodyParameters: [],
      header: { type: 'none', text: '', latitude: '', longitude: '', locationName: '', locationAddress: '' },
      footer: '',
      buttons: [],
    });
  });

  it('lists 111 languages with names and falls back to the code', () => {
    expect(META_TEMPLATE_LANGUAGES).toHaveLength(111);
    expect(new Set(META_TEMPLATE_LANGUAGES.map((l) => l.code)).size).toBe(111);
    expect(metaLanguageName('en_US')).toBe('American English');
    expect(metaLanguageName('xx_YY')).toBe('xx_YY');
    expect(CONTACT_FIELD_KEYS).toHaveLength(18);
  });
});
