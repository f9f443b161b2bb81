import { describe, expect, it } from 'vitest';
import { metaErrorKeys, resolveMetaErrorCode } from './meta-error-code';

describe('resolveMetaErrorCode', () => {
  it.each([
    ['a Meta code after the bar', 'META_REQUEST_REJECTED | code=131049', '131049'],
    ['a Meta code right after the bar', 'META_REQUEST_REJECTED|code=100 | x', '100'],
    ['a Meta code at the start', 'code=132001 | template missing', '132001'],
    ['the first of two Meta codes', 'X | code=4 | code=190', '4'],
    ['an application code translated', 'RATE_LIMITED', '130429'],
    ['an application code before a detail', ' AUTHENTICATION_REQUIRED | token expired', '190'],
    ['each translated application code', 'META_SERVICE_WINDOW_CLOSED', '131047'],
    ['an unknown application code unchanged', 'TRANSPORT_UNAVAILABLE', 'TRANSPORT_UNAVAILABLE'],
    ['"code=" inside a word is not a code', 'X | errcode=131026', 'X'],
    ['"code=" without digits is not a code', 'X | code=abc', 'X'],
    ['"code=" mid-text is not a code', 'META_REQUEST_REJECTED code=131049', 'META_REQUEST_REJECTED code=131049'],
    ['an empty text', '', ''],
  ])('%s', (_label, recorded, code) => {
    expect(resolveMetaErrorCode(recorded)).toBe(code);
  });
});

describe('metaErrorKeys', () => {
  it.each([
    ['131049', 'ecosystem', 'doNotRetryNow'],
    ['130429', 'throughput', 'waitRetry'],
    ['80007', 'rateLimit', 'waitRetry'],
    ['131009', 'invalidParameter', 'fixTemplateMapping'],
    ['TRANSPORT_UNAVAILABLE', 'unknown', 'reviewDetails'],
    ['toString', 'unknown', 'reviewDetails'],
  ])('%s', (code, title, action) => {
    expect(metaErrorKeys(code)).toEqual({ titleKey: `campaigns.metaError.${title}`, actionKey: `campaigns.metaError.${action}` });
  });
});
