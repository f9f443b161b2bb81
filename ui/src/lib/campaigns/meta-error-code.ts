// Turns a recorded send error into the Meta error code it stands for, and that code into the
// catalogue keys of a plain-language title and a suggested action.

/** Meta's Cloud API error-code reference, opened by "Meta error docs". */
export const META_ERROR_DOCS_URL = 'https://developers.facebook.com/docs/whatsapp/cloud-api/support/error-codes';

// The application's own codes for failures that Meta reports under a known code.
const applicationCodes: Record<string, string> = {
  AUTHENTICATION_REQUIRED: '190',
  META_MESSAGE_UNDELIVERABLE: '131026',
  META_RECIPIENT_NOT_ALLOWED: '131030',
  META_SERVICE_WINDOW_CLOSED: '131047',
  RATE_LIMITED: '130429',
};

const k = (title: string, action: string) => ({ titleKey: `campaigns.metaError.${title}`, actionKey: `campaigns.metaError.${action}` });

const metaCodes: Record<string, { titleKey: string; actionKey: string }> = {
  '100': k('invalidParameter', 'fixPayload'),
  '190': k('token', 'reconnect'),
  '4': k('rateLimit', 'waitRetry'),
  '80007': k('rateLimit', 'waitRetry'),
  '130429': k('throughput', 'waitRetry'),
  '131008': k('missingParameter', 'fixTemplateMapping'),
  '131009': k('invalidParameter', 'fixTemplateMapping'),
  '131021': k('sameNumber', 'chooseOtherRecipient'),
  '131026': k('undeliverable', 'verifyRecipient'),
  '131030': k('recipientNotAllowed', 'addTestRecipient'),
  '131047': k('serviceWindow', 'useTemplate'),
  '131048': k('spamRate', 'pauseQuality'),
  '131049': k('ecosystem', 'doNotRetryNow'),
  '131050': k('marketingOptOut', 'stopMarketing'),
  '131051': k('unsupportedType', 'fixPayload'),
  '131056': k('pairRate', 'waitRetry'),
  '132000': k('parameterCount', 'fixTemplateMapping'),
  '132001': k('templateMissing', 'syncTemplate'),
  '132005': k('textTooLong', 'shortenValues'),
  '132007': k('templateFormat', 'fixTemplate'),
  '132012': k('parameterFormat', 'fixTemplateMapping'),
  '132015': k('templatePaused', 'checkTemplateQuality'),
  '132016': k('templateDisabled', 'replaceTemplate'),
  '132018': k('buttonParameter', 'matchButtons'),
  '133010': k('phoneNotRegistered', 'registerPhone'),
  '133016': k('registrationLimit', 'waitRetry'),
};

const unknownCode = k('unknown', 'reviewDetails');

// "code=" and digits at the very start or right after a "|" (white space allowed after the bar).
const embeddedCode = /(?:^|\|\s*)code=(\d+)/;

/** The Meta code a recorded text names, else its leading application code translated, else that code. */
export function resolveMetaErrorCode(recorded: string): string {
  const embedded = embeddedCode.exec(recorded);
  if (embedded) return embedded[1];
  const bar = recorded.indexOf('|');
  const head = (bar < 0 ? recorded : recorded.slice(0, bar)).trim();
  return Object.hasOwn(applicationCodes, head) ? applicationCodes[head] : head;
}

/** The title and action keys of a resolved code; codes Meta does not document here read as unknown. */
export function metaErrorKeys(code: string): { titleKey: string; actionKey: string } {
  return Object.hasOwn(metaCodes, code) ? metaCodes[code] : unknownCode;
}
