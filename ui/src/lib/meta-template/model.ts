// The Meta template model shared by the templates page, its content editor, the campaign wizard
// and template sync: the contact keys, the default configuration, the language list and the pure
// functions over a body and its parameters. Every function returns new objects; none changes its
// arguments.
import { META_TEMPLATE_LANGUAGE_CODES } from './languages';

export type ParameterFormat = 'named' | 'numbered';
export type HeaderType = 'none' | 'text' | 'image' | 'video' | 'document' | 'location';
export type ButtonType = 'quick_reply' | 'url' | 'phone_number' | 'voice_call' | 'copy_code' | 'flow';
export type UrlType = 'static' | 'dynamic';

export interface MetaParameter {
  key: string;
  value: string;
}

export interface MetaHeader {
  type: HeaderType;
  text: string;
  parameter?: MetaParameter;
  latitude: string;
  longitude: string;
  locationName: string;
  locationAddress: string;
}

export interface MetaButton {
  type: ButtonType;
  text: string;
  value: string;
  url?: string;
  urlType?: UrlType;
  ttlMinutes?: number;
  flowId?: string;
  flowAction?: string;
  navigateScreen?: string;
  flowActionData?: string;
}

export interface MetaTemplateConfig {
  parameterFormat: ParameterFormat;
  bodyParameters: MetaParameter[];
  header: MetaHeader;
  footer: string;
  buttons: MetaButton[];
}

/** The 18 built-in contact keys, in the order pickers list them and derivation falls back on. */
export const CONTACT_FIELD_KEYS = [
  'first_name',
  'last_name',
  'display_name',
  'email',
  'phone',
  'address',
  'postal_code',
  'company',
  'job_title',
  'country_name',
  'preferred_language',
  'birthday',
  'customer_type',
  'currency_code',
  'tax_number',
  'consent_state',
  'source_name',
  'notes',
] as const;

export type ContactFieldKey = (typeof CONTACT_FIELD_KEYS)[number];

/** The contact keys followed by "custom." and each custom field key. */
export function knownVariableKeys(customFieldKeys: readonly string[]): string[] {
  return [...CONTACT_FIELD_KEYS, ...customFieldKeys.map((key) => `custom.${key}`)];
}

export function defaultMetaHeader(type: HeaderType = 'none'): MetaHeader {
  return { type, text: '', latitude: '', longitude: '', locationName: '', locationAddress: '' };
}

/** A fresh default configuration of a template: "named", no parameters, no header, footer or buttons. */
export function defaultMetaTemplateConfig(): MetaTemplateConfig {
  return { parameterFormat: 'named', bodyParameters: [], header: defaultMetaHeader(), footer: '', buttons: [] };
}

/** A deep copy, so edits of a form never reach the record it came from. */
export function cloneMetaTemplateConfig(config: MetaTemplateConfig): MetaTemplateConfig {
  return structuredClone(config);
}

const englishLanguageNames = (() => {
  try {
    return new Intl.DisplayNames(['en'], { type: 'language', fallback: 'none' });
  } catch {
    return undefined;
  }
})();

function displayNameOf(code: string): string {
  try {
    return englishLanguageNames?.of(code.replace('_', '-')) ?? code;
  } catch {
    return code;
  }
}

/** The 111 Meta template languages, in Meta's order, each with its English display name. */
export const META_TEMPLATE_LANGUAGES: ReadonlyArray<{ code: string; name: string }> = META_TEMPLATE_LANGUAGE_CODES.map(
  (code) => ({ code, name: displayNameOf(code) }),
);

const languageNames = new Map(META_TEMPLATE_LANGUAGES.map((language) => [language.code, language.name]));

/** The display name of a Meta language code; the code itself when it is not one. */
export function metaLanguageName(code: string): string {
  return languageNames.get(code) ?? code;
}

const PLACEHOLDER = /\{\{([^{}]*)\}\}/g;

/** The trimmed inner text of every {{…}} holding no brace, in order of appearance. */
export function extractPlaceholders(text: string): string[] {
  return Array.from(text.matchAll(PLACEHOLDER), (match) => (match[1] ?? '').trim());
}

const STRICT_PLACEHOLDER = String.raw`\{\{(?:[a-z][a-z0-9_]{0,79}|[1-9][0-9]{0,2})\}\}`;
const STARTS_WITH_PLACEHOLDER = new RegExp(`^${STRICT_PLACEHOLDER}`);
const ENDS_WITH_PLACEHOLDER = new RegExp(`${STRICT_PLACEHOLDER}$`);

/** Whether the body starts or ends with a variable, which Meta refuses. */
export function hasBodyBoundaryVariable(body: string): boolean {
  const trimmed = body.trim();
  return trimmed !== '' && (STARTS_WITH_PLACEHOLDER.test(trimmed) || ENDS_WITH_PLACEHOLDER.test(trimmed));
}

function fallbackValue(knownKeys: readonly string[], position: number): string {
  if (knownKeys.length === 0) return '';
  return `{{${knownKeys[Math.min(position, knownKeys.length - 1)]}}}`;
}

/**
 * One parameter per placeholder occurrence of the body, in order. Its value is the one already
 * mapped to its key, else the key itself in braces when it is known, else the known key at the
 * same position (the last one past the end).
 */
export function deriveBodyParameters(
  body: string,
  current: readonly MetaParameter[],
  knownKeys: readonly string[],
): MetaParameter[] {
  return extractPlaceholders(body).map((key, position) => {
    const mapped = current.find((parameter) => parameter.key === key);
    if (mapped) return { key, value: mapped.value };
    if (knownKeys.includes(key)) return { key, value: `{{${key}}}` };
    return { key, value: fallbackValue(knownKeys, position) };
  });
}

const MAPPED_CONTACT_KEY = /^\{\{([a-z][a-z0-9_]*)\}\}$/;

/**
 * Renames the body's placeholders for `format`: numbered gives occurrence n the name n; named
 * gives it the contact key its value maps to, else variable_n. A name taken already gets "_n"
 * appended until it is free. Parameters keep their values under the new names.
 */
export function convertParameterFormat(
  body: string,
  parameters: readonly MetaParameter[],
  format: ParameterFormat,
  knownKeys: readonly string[],
): { body: string; bodyParameters: MetaParameter[] } {
  const taken = new Set<string>();
  const bodyParameters: MetaParameter[] = [];
  let position = 0;
  const converted = body.replace(PLACEHOLDER, (_match, inner: string) => {
    const oldKey = inner.trim();
    const n = position + 1;
    const atPosition = parameters[position];
    const value = atPosition?.key === oldKey ? atPosition.value : parameters.find((p) => p.key === oldKey)?.value;
    let name = String(n);
    if (format === 'named') name = (value !== undefined && MAPPED_CONTACT_KEY.exec(value)?.[1]) || `variable_${n}`;
    while (taken.has(name)) name = `${name}_${n}`;
    taken.add(name);
    bodyParameters.push({ key: name, value: value ?? fallbackValue(knownKeys, position) });
    position += 1;
    return `{{${name}}}`;
  });
  return { body: converted, bodyParameters };
}

const WEB_ADDRESS = /^https?:\/\//i;

/** A url button's type: its own `urlType`, else static for a web address without a placeholder. */
export function buttonUrlType(button: Pick<MetaButton, 'urlType' | 'value'>): UrlType {
  if (button.urlType === 'static' || button.urlType === 'dynamic') return button.urlType;
  const value = (button.value ?? '').trim();
  return WEB_ADDRESS.test(value) && extractPlaceholders(value).length === 0 ? 'static' : 'dynamic';
}
