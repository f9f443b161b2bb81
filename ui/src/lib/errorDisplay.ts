// The fixed ways a screen turns a failed call into one line of text.
import { english } from '@/i18n/catalogue-store';
import { AppClientError } from '@/lib/commands/errors';

type Translate = (key: string) => string | undefined;

const INTERNAL = 'errors.internal';
const dtoOf = (error: unknown) => (error instanceof AppClientError ? error.dto : undefined);

/** The translation of the error's message key; other errors give `otherKey`. */
export function messageKeyText(error: unknown, t: Translate, otherKey = INTERNAL): string | undefined {
  const dto = dtoOf(error);
  return t(dto ? dto.messageKey : otherKey);
}

/** The safe detail when present, else the translation of the action's fixed key. */
export function detailOrFixedKeyText(error: unknown, t: Translate, fixedKey: string): string | undefined {
  const dto = dtoOf(error);
  if (!dto) return t(INTERNAL);
  return dto.detailSafe ? dto.detailSafe : t(fixedKey);
}

/** The safe detail when present, else the translation of the error's message key. */
export function detailOrMessageKeyText(error: unknown, t: Translate): string | undefined {
  const dto = dtoOf(error);
  if (!dto) return t(INTERNAL);
  return dto.detailSafe ? dto.detailSafe : t(dto.messageKey);
}

/** Only the shared error keys are shown; any other key reads as an internal error. */
export function genericKeyText(error: unknown, t: Translate): string | undefined {
  const dto = dtoOf(error);
  return t(dto && dto.messageKey.startsWith('errors.') ? dto.messageKey : INTERNAL);
}

export interface ByCodeTexts {
  authenticationRequired: string;
  rateLimited: string;
  general: string;
}

/** A dialog's own text chosen by the error's code. */
export function byCodeText(error: unknown, texts: ByCodeTexts): string {
  switch (dtoOf(error)?.code) {
    case 'AUTHENTICATION_REQUIRED':
      return texts.authenticationRequired;
    case 'RATE_LIMITED':
      return texts.rateLimited;
    default:
      return texts.general;
  }
}

/** The start-up failure panel, always in English since the user's locale may be unknown. */
export function startupFailureTexts(error: unknown) {
  const key = dtoOf(error)?.messageKey;
  return {
    title: english('errors.title') ?? '',
    message: (key !== undefined ? english(key) : undefined) ?? english(INTERNAL) ?? '',
    retry: english('common.retry') ?? '',
  };
}
