// The one error shape of the command channel, and the error class every failed call becomes.

export type ErrorCode =
  | 'VALIDATION_ERROR'
  | 'NOT_FOUND'
  | 'CONFLICT'
  | 'DATABASE_ERROR'
  | 'DATABASE_BUSY'
  | 'DATABASE_FULL'
  | 'DATABASE_INTEGRITY_FAILED'
  | 'FILESYSTEM_ERROR'
  | 'TRANSPORT_UNAVAILABLE'
  | 'AUTHENTICATION_REQUIRED'
  | 'NETWORK_ERROR'
  | 'RATE_LIMITED'
  | 'MIGRATION_FAILED'
  | 'QUEUE_ERROR'
  | 'IMPORT_ERROR'
  | 'BACKUP_ERROR'
  | 'INTERNAL_ERROR';

/** A failed command's reply, as the back end writes it. */
export interface CommandError {
  code: ErrorCode | string;
  messageKey: string;
  retryable: boolean;
  detailSafe?: string | null;
}

/** Stands in for every failure that is not a command's own error record. */
export const INTERNAL_ERROR_RECORD: Readonly<CommandError> = Object.freeze({
  code: 'INTERNAL_ERROR',
  messageKey: 'errors.internal',
  retryable: false,
});

const internalRecord = (): CommandError => ({ ...INTERNAL_ERROR_RECORD });

export function isCommandError(value: unknown): value is CommandError {
  return typeof value === 'object' && value !== null && 'code' in value && 'messageKey' in value;
}

export class AppClientError extends Error {
  readonly dto: CommandError;

  constructor(dto: CommandError) {
    super(dto.detailSafe ? dto.detailSafe : dto.code);
    this.name = 'AppClientError';
    this.dto = dto;
  }
}

/** A channel rejection as the screens see it: the record kept as received, anything else internal. */
export function fromRejection(reason: unknown): AppClientError {
  return new AppClientError(isCommandError(reason) ? reason : internalRecord());
}

/** Any error as an AppClientError; screens use it for errors they keep to show later. */
export function toAppClientError(error: unknown): AppClientError {
  return error instanceof AppClientError ? error : new AppClientError(internalRecord());
}
