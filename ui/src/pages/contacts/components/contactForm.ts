// The editor's working copy, its own field checks and the input record built from it.
// The back end answers any refused field with one general message, so the editor checks each
// field first and names the one at fault. Limits match the import's, so a contact that can be
// imported can also be edited.
import type {
  ConsentState,
  ContactFields,
  ContactRecord,
  CustomFieldDefinition,
  CustomValue,
} from '../types/contact';

export interface FormValues {
  firstName: string;
  lastName: string;
  displayName: string;
  displayNameCustom: boolean;
  company: string;
  jobTitle: string;
  email: string;
  phone: string;
  address: string;
  postalCode: string;
  countryName: string;
  countryCode: string;
  sourceId: string;
  preferredLanguage: string;
  languageCode: string;
  birthday: string;
  customerType: string;
  lifetimeValue: string;
  currencyCode: string;
  taxNumber: string;
  notes: string;
  consentState: ConsentState;
  allowDuplicate: boolean;
  /** Custom values by definition id, as the inputs hold them. */
  custom: Record<string, CustomValue>;
}

/** A field's message key and its placeholder values. */
export interface FieldError {
  key: string;
  values?: Record<string, string | number>;
}
export type FormErrors = Partial<Record<string, FieldError>>;

export const textLimits = {
  firstName: 80,
  lastName: 80,
  displayName: 160,
  company: 120,
  jobTitle: 120,
  email: 254,
  address: 500,
  postalCode: 32,
  countryName: 120,
  preferredLanguage: 120,
  customerType: 60,
  taxNumber: 80,
  notes: 2000,
} as const;

export const emptyForm = (currency: string): FormValues => ({
  firstName: '',
  lastName: '',
  displayName: '',
  displayNameCustom: false,
  company: '',
  jobTitle: '',
  email: '',
  phone: '',
  address: '',
  postalCode: '',
  countryName: '',
  countryCode: '',
  sourceId: '',
  preferredLanguage: '',
  languageCode: '',
  birthday: '',
  customerType: '',
  lifetimeValue: '',
  currencyCode: currency,
  taxNumber: '',
  notes: '',
  consentState: 'unknown',
  allowDuplicate: false,
  custom: {},
});

/** Digits after the decimal point of a currency's minor unit (2 when the code is unknown). */
export function minorDigits(currency: string): number {
  try {
    return new Intl.NumberFormat('en', { style: 'currency', currency }).resolvedOptions().maximumFractionDigits ?? 2;
  } catch {
    return 2;
  }
}

export function formFromRecord(record: ContactRecord, fallbackCurrency: string): FormValues {
  const currency = record.currencyCode ?? fallbackCurrency;
  const minor = record.lifetimeValueMinor ?? 0;
  const custom: Record<string, CustomValue> = {};
  for (const value of record.customFields ?? []) custom[value.fieldDefinitionId] = value.value;
  return {
    ...emptyForm(currency),
    firstName: record.firstName ?? '',
    lastName: record.lastName ?? '',
    displayName: record.displayName ?? '',
    displayNameCustom: record.displayNameCustom ?? false,
    company: record.company ?? '',
    jobTitle: record.jobTitle ?? '',
    email: record.email ?? '',
    phone: record.phone ?? '',
    address: record.address ?? '',
    postalCode: record.postalCode ?? '',
    countryName: record.countryName ?? '',
    countryCode: record.countryCode ?? '',
    sourceId: record.sourceId ?? '',
    preferredLanguage: record.preferredLanguage ?? '',
    languageCode: record.languageCode ?? '',
    birthday: record.birthday ?? '',
    customerType: record.customerType ?? '',
    lifetimeValue: minor === 0 ? '' : (minor / 10 ** minorDigits(currency)).toFixed(minorDigits(currency)),
    taxNumber: record.taxNumber ?? '',
    notes: record.notes ?? '',
    consentState: (record.consentState ?? 'unknown') as ConsentState,
    custom,
  };
}

/** The name shown while the user has not entered one: first and last name, else e-mail or phone. */
export function builtDisplayName(v: FormValues): string {
  const joined = `${v.firstName.trim()} ${v.lastName.trim()}`.trim();
  return joined || v.email.trim() || v.phone.trim();
}

const phoneCharacters = /^[0-9 ()+\-.]+$/;

/** The same rule the back end applies: 8 to 15 digits with the calling code, not starting with 0. */
export function phoneIsValid(text: string): boolean {
  const trimmed = text.trim();
  if (!trimmed || !phoneCharacters.test(trimmed)) return false;
  let digits = trimmed.replace(/\D/g, '');
  if (trimmed.startsWith('00')) digits = digits.replace(/^0+/, '');
  return digits.length >= 8 && digits.length <= 15 && !digits.startsWith('0');
}

export function emailIsValid(text: string): boolean {
  const parts = text.split('@');
  return text.length <= 254 && parts.length === 2 && parts[0] !== '' && parts[1].includes('.') && !/\s/.test(text);
}

export function isRealPastDate(text: string, today = new Date()): boolean {
  if (!/^\d{4}-\d{2}-\d{2}$/.test(text)) return false;
  const date = new Date(`${text}T00:00:00Z`);
  if (Number.isNaN(date.getTime()) || date.toISOString().slice(0, 10) !== text) return false;
  return text <= today.toISOString().slice(0, 10);
}

const amountPattern = /^-?\d+([.,]\d+)?$/;

function customError(def: CustomFieldDefinition, value: CustomValue): FieldError | undefined {
  if (value === null || value === '' || (Array.isArray(value) && value.length === 0)) return undefined;
  switch (def.fieldType) {
    case 'number':
      return typeof value === 'number' && Number.isFinite(value) ? undefined : { key: 'contacts.validation.number' };
    case 'date':
      return typeof value === 'string' && /^\d{4}-\d{2}-\d{2}$/.test(value) && !Number.isNaN(Date.parse(value))
        ? undefined
        : { key: 'contacts.validation.date' };
    case 'single_select':
      return def.options.includes(String(value)) ? undefined : { key: 'contacts.validation.choice' };
    case 'multi_select':
      return Array.isArray(value) && value.every((v) => def.options.includes(v))
        ? undefined
        : { key: 'contacts.validation.choice' };
    case 'text':
      return String(value).length > 2000 ? { key: 'contacts.validation.tooLong', values: { max: 2000 } } : undefined;
    default:
      return undefined;
  }
}

export function validateForm(v: FormValues, fields: CustomFieldDefinition[], today = new Date()): FormErrors {
  const errors: FormErrors = {};
  for (const [name, max] of Object.entries(textLimits)) {
    const text = String(v[name as keyof typeof textLimits]).trim();
    if (text.length > max) errors[name] = { key: 'contacts.validation.tooLong', values: { max } };
  }
  if (v.displayNameCustom && !v.displayName.trim()) errors.displayName = { key: 'contacts.validation.displayName' };
  if (!v.displayNameCustom && !builtDisplayName(v)) errors.firstName = { key: 'contacts.validation.name' };
  if (v.email.trim() && !errors.email && !emailIsValid(v.email.trim())) errors.email = { key: 'contacts.validation.email' };
  if (v.phone.trim() && !phoneIsValid(v.phone)) errors.phone = { key: 'contacts.validation.phone' };
  const pair = (nameField: 'countryName' | 'preferredLanguage', codeField: 'countryCode' | 'languageCode', key: string) => {
    const hasName = v[nameField].trim() !== '';
    const code = v[codeField].trim();
    if (code && !/^[A-Za-z]{2}$/.test(code)) errors[codeField] = { key: 'contacts.validation.twoLetters' };
    else if (hasName !== (code !== '')) errors[hasName ? codeField : nameField] ??= { key };
  };
  pair('countryName', 'countryCode', 'contacts.validation.countryPair');
  pair('preferredLanguage', 'languageCode', 'contacts.validation.languagePair');
  if (v.birthday && !isRealPastDate(v.birthday, today)) errors.birthday = { key: 'contacts.validation.birthday' };
  if (!/^[A-Za-z]{3}$/.test(v.currencyCode.trim())) errors.currencyCode = { key: 'contacts.validation.currency' };
  if (v.lifetimeValue.trim() && !amountPattern.test(v.lifetimeValue.trim()))
    errors.lifetimeValue = { key: 'contacts.validation.amount' };
  for (const def of fields) {
    const error = customError(def, v.custom[def.id] ?? null);
    if (error) errors[`custom.${def.id}`] = error;
  }
  return errors;
}

const optional = (text: string) => (text.trim() === '' ? undefined : text.trim());

function toMinor(text: string, currency: string): number {
  const trimmed = text.trim().replace(',', '.');
  if (!trimmed) return 0;
  // Whole and fraction parts are scaled apart so 0.1 + 0.2 style float errors never reach the total.
  const negative = trimmed.startsWith('-');
  const [whole, fraction = ''] = trimmed.replace('-', '').split('.');
  const digits = minorDigits(currency);
  const padded = (fraction + '0'.repeat(digits)).slice(0, digits);
  const minor = Number(whole) * 10 ** digits + (digits ? Number(padded) : 0);
  return negative ? -minor : minor;
}

/**
 * The input record. Blank optional texts are left out (absent members), so a blank phone,
 * birthday or code is never sent for checking; the required members are always present.
 */
export function inputFromForm(v: FormValues, fields: CustomFieldDefinition[]): ContactFields {
  const currency = v.currencyCode.trim().toUpperCase();
  return {
    firstName: v.firstName.trim(),
    lastName: v.lastName.trim(),
    displayName: v.displayNameCustom ? v.displayName.trim() : builtDisplayName(v),
    displayNameCustom: v.displayNameCustom,
    company: optional(v.company),
    jobTitle: optional(v.jobTitle),
    email: v.email.trim(),
    phone: optional(v.phone),
    address: optional(v.address),
    postalCode: optional(v.postalCode),
    countryName: optional(v.countryName),
    countryCode: optional(v.countryCode)?.toUpperCase(),
    sourceId: optional(v.sourceId),
    preferredLanguage: optional(v.preferredLanguage),
    languageCode: optional(v.languageCode)?.toLowerCase(),
    birthday: optional(v.birthday),
    customerType: optional(v.customerType),
    lifetimeValueMinor: toMinor(v.lifetimeValue, currency),
    currencyCode: currency,
    taxNumber: optional(v.taxNumber),
    notes: optional(v.notes),
    consentState: v.consentState,
    allowDuplicate: v.allowDuplicate,
    // Every active field is sent, an empty one as null, so clearing a value on edit clears it.
    customFields: fields.map((def) => {
      const value = v.custom[def.id] ?? null;
      const empty = value === '' || (Array.isArray(value) && value.length === 0);
      return { fieldDefinitionId: def.id, value: empty ? null : value };
    }),
  };
}
