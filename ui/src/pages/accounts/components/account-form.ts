// The registration form's own checks, in the app's language: the catalogue key of each field's
// problem, so the form never falls back to the browser's pop-up validation.
import type { AccountFields } from './CreateAccountPanel';

export type AccountFieldName = keyof AccountFields | 'accessToken';
export type AccountFieldErrors = Partial<Record<AccountFieldName, string>>;

const META_ID = /^[0-9]{5,32}$/;

/** The problems of the fields, in form order; an empty record when they can be sent. */
export function checkAccountFields(fields: AccountFields, accessToken: string): AccountFieldErrors {
  const errors: AccountFieldErrors = {};
  if (fields.displayName.trim() === '') errors.displayName = 'accounts.fieldRequired';
  for (const member of ['wabaId', 'phoneNumberId'] as const) {
    if (fields[member] === '') errors[member] = 'accounts.fieldRequired';
    else if (!META_ID.test(fields[member])) errors[member] = 'accounts.idFormat';
  }
  // Counted in code points, as the back end counts them.
  const tokenLength = [...accessToken].length;
  if (tokenLength === 0) errors.accessToken = 'accounts.fieldRequired';
  else if (tokenLength < 20 || tokenLength > 4096) errors.accessToken = 'accounts.tokenLength';
  return errors;
}
