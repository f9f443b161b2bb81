// The contact records the page reads and sends. Member order follows the back end's writers.

export type LifecycleState = 'active' | 'archived' | 'trash';
export type ConsentState = 'unknown' | 'opted_in' | 'opted_out';
export type ContactSort = 'name_asc' | 'updated_desc';
export type BulkAction = 'archive' | 'restore' | 'trash' | 'delete';
export type ExportFormat = 'csv' | 'txt';

export const consentStates: ConsentState[] = ['opted_in', 'opted_out', 'unknown'];
export const lifecycleStates: LifecycleState[] = ['active', 'archived', 'trash'];

export interface ContactQuery {
  search?: string;
  lifecycleState?: LifecycleState;
  consentState?: ConsentState;
  countryCallingCode?: string;
  sourceId?: string;
  filterField?: string;
  filterValue?: string;
  sort?: ContactSort;
  page: number;
  pageSize: number;
}

/** A custom value as the field type gives it: text, number, boolean, date text, choice or choices. */
export type CustomValue = string | number | boolean | string[] | null;

export interface ContactCustomValueInput {
  fieldDefinitionId: string;
  value: CustomValue;
}

export interface ContactFields {
  firstName: string;
  lastName: string;
  displayName: string;
  displayNameCustom?: boolean;
  company?: string;
  jobTitle?: string;
  email: string;
  phone?: string;
  address?: string;
  postalCode?: string;
  countryName?: string;
  countryCode?: string;
  sourceId?: string;
  preferredLanguage?: string;
  languageCode?: string;
  birthday?: string;
  customerType?: string;
  lifetimeValueMinor: number;
  currencyCode: string;
  taxNumber?: string;
  notes?: string;
  consentState: ConsentState;
  allowDuplicate?: boolean;
  customFields?: ContactCustomValueInput[];
}

export type CreateContactInput = ContactFields;
export type UpdateContactInput = { id: string } & ContactFields;

type Nullable<T> = { [K in keyof T]: T[K] | null };

/** The one contact shape of the list and detail commands; absent members arrive as null. */
export interface ContactRecord
  extends Nullable<Omit<ContactFields, 'allowDuplicate' | 'firstName' | 'lastName' | 'displayName' | 'email'>> {
  id: string;
  firstName: string;
  lastName: string;
  displayName: string;
  email: string | null;
  sourceName: string | null;
  tags: string[] | null;
  lifecycleState: string | null;
  isIncomplete: boolean | null;
  countryCallingCode: string | null;
  createdAt: number | null;
  updatedAt: number | null;
}

export interface ContactPage {
  data: ContactRecord[];
  page: number;
  pageSize: number;
  total: number;
}

export type CustomFieldType = 'text' | 'number' | 'boolean' | 'date' | 'single_select' | 'multi_select';
export const customFieldTypes: CustomFieldType[] = ['text', 'number', 'boolean', 'date', 'single_select', 'multi_select'];

export interface CustomFieldDefinition {
  id: string;
  fieldKey: string;
  label: string;
  fieldType: CustomFieldType;
  options: string[];
  sortOrder: number;
  isActive: boolean;
}

export interface SaveCustomFieldDefinitionInput {
  id?: string;
  fieldKey: string;
  label: string;
  fieldType: CustomFieldType;
  options?: string[];
  sortOrder: number;
}

export interface LeadSource {
  id: string;
  name: string;
  sourceKey?: string | null;
}

export interface FileSaveResult {
  fileName: string;
  rows: number;
  cancelled: boolean;
  /** Only in a browser: where the page fetches the written file, once. */
  downloadUrl?: string;
}
