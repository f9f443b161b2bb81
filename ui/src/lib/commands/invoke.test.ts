import { afterEach, describe, expect, it, vi } from 'vitest';
import { captureLaunchToken, isInShell } from './bridge';
import { AppClientError, INTERNAL_ERROR_RECORD, toAppClientError } from './errors';
import { callCommand, invokeCommand } from './invoke';
import { commandError, installFakeBridge } from '@/test/fakeBridge';

const internal = { code: 'INTERNAL_ERROR', messageKey: 'errors.internal', retryable: false };

async function rejection(promise: Promise<unknown>): Promise<AppClientError> {
  const error = await promise.then(
    () => undefined,
    (e: unknown) => e,
  );
  expect(error).toBeInstanceOf(AppClientError);
  return error as AppClientError;
}

describe('callCommand', () => {
  it('resolves with the result', async () => {
    installFakeBridge({ get_security_status: { isLocked: false } });
    await expect(callCommand('get_security_status')).resolves.toEqual({ isLocked: false });
  });

  it.each([
    ['a plain-text dispatch failure', 'Command x not found'],
    ['an invalid-args text', 'invalid args `input` for command `x`: missing field'],
    ['null', null],
    ['an object without messageKey', { code: 'X' }],
    ['an Error', new Error('boom')],
  ])('turns %s into the internal-error record', async (_label, reason) => {
    installFakeBridge({ x: () => { throw reason; } });
    const error = await rejection(callCommand('x'));
    expect(error.dto).toEqual(internal);
    expect(error.message).toBe('INTERNAL_ERROR');
    expect(error.name).toBe('AppClientError');
  });

  it('reports an unknown command as the internal-error record', async () => {
    installFakeBridge();
    const error = await rejection(callCommand('no_such_command'));
    expect(error.dto).toEqual(internal);
    expect(error.message).toBe('INTERNAL_ERROR');
  });

  it('keeps a command error record unchanged', async () => {
    const record = commandError('VALIDATION_ERROR', 'errors.validation', 'unsupported theme');
    installFakeBridge({ save_preferences: () => { throw record; } });
    const error = await rejection(callCommand('save_preferences', { preferences: {} }));
    expect(error.dto).toBe(record);
    expect(error.message).toBe('unsupported theme');
  });

  it('keeps a null detail null and uses the code as message', async () => {
    const record = commandError('DATABASE_BUSY', 'errors.databaseBusy', null, true);
    installFakeBridge({ x: () => { throw record; } });
    const error = await rejection(callCommand('x'));
    expect(error.dto).toEqual(record);
    expect(error.dto.detailSafe).toBeNull();
    expect(error.message).toBe('DATABASE_BUSY');
  });

  it('fails every call with the internal record when no bridge is reachable', async () => {
    expect(isInShell()).toBe(false);
    const error = await rejection(callCommand('bootstrap_app'));
    expect(error.dto).toEqual(internal);
  });
});

describe('toAppClientError', () => {
  it('passes an AppClientError through and replaces anything else', () => {
    const own = new AppClientError(commandError('CONFLICT', 'errors.conflict', 'x'));
    expect(toAppClientError(own)).toBe(own);
    expect(toAppClientError(new TypeError('bug')).dto).toEqual(INTERNAL_ERROR_RECORD);
    expect(toAppClientError('text').message).toBe('INTERNAL_ERROR');
  });
});

describe('invokeCommand', () => {
  it('hands the name, the empty object and options to the bridge unchanged', async () => {
    const invoke = vi.fn().mockResolvedValue(1);
    window.__LUMAPOST__ = { invoke };
    expect(isInShell()).toBe(true);
    await invokeCommand('lock_app', undefined, { timeout: 1 });
    expect(invoke).toHaveBeenCalledWith('lock_app', {}, { timeout: 1 });
  });
});

describe('headless bridge', () => {
  afterEach(() => {
    vi.unstubAllGlobals();
    window.history.replaceState(null, '', '/');
  });

  function serve(status: number, body: unknown) {
    const fetchMock = vi.fn().mockResolvedValue(new Response(JSON.stringify(body), { status }));
    vi.stubGlobal('fetch', fetchMock);
    return fetchMock;
  }

  it('takes the token from the fragment, hides it and sends it as a bearer token', async () => {
    window.history.replaceState(null, '', '/index.html?x=1#token=abc%2B1');
    captureLaunchToken();
    expect(window.location.hash).toBe('');
    expect(window.location.search).toBe('?x=1');
    expect(isInShell()).toBe(false);
    const fetchMock = serve(200, { ok: true });
    await expect(callCommand('list_notifications', { query: { page: 1 } })).resolves.toEqual({ ok: true });
    const [url, init] = fetchMock.mock.calls[0] as [string, RequestInit];
    expect(url).toBe('/invoke/list_notifications');
    expect(init.method).toBe('POST');
    expect((init.headers as Record<string, string>).Authorization).toBe('Bearer abc+1');
    expect(init.body).toBe('{"query":{"page":1}}');
  });

  it('keeps the token across a reload of the page', async () => {
    window.history.replaceState(null, '', '/#token=t1');
    captureLaunchToken();
    captureLaunchToken(); // the reloaded page has no fragment any more
    const fetchMock = serve(200, null);
    await callCommand('bootstrap_app');
    expect((fetchMock.mock.calls[0][1] as RequestInit).headers).toMatchObject({ Authorization: 'Bearer t1' });
  });

  it.each([
    [422, commandError('NOT_FOUND', 'errors.notFound'), commandError('NOT_FOUND', 'errors.notFound')],
    [400, 'Command x not found', internal],
    [403, 'forbidden', internal],
  ])('status %i rejects with the matching record', async (status, body, dto) => {
    window.history.replaceState(null, '', '/#token=t');
    captureLaunchToken();
    serve(status, body);
    expect((await rejection(callCommand('x'))).dto).toEqual(dto);
  });

  it('turns an unreachable server into the internal record', async () => {
    window.history.replaceState(null, '', '/#token=t');
    captureLaunchToken();
    vi.stubGlobal('fetch', vi.fn().mockRejectedValue(new TypeError('Failed to fetch')));
    expect((await rejection(callCommand('x'))).dto).toEqual(internal);
  });
});
