// A stand-in for the shell's injected bridge that answers from a table of handlers and records
// every call. A handler may return a value (resolve), throw (reject with what it threw), or be a
// plain value. Calls without a handler reject like the shell: "Command NAME not found".
export type Handler = unknown | ((args: Record<string, unknown>) => unknown);

export interface FakeBridge {
  calls: Array<{ name: string; args: Record<string, unknown> }>;
  handlers: Record<string, Handler>;
  callsOf(name: string): Array<Record<string, unknown>>;
}

export function installFakeBridge(handlers: Record<string, Handler> = {}): FakeBridge {
  const fake: FakeBridge = {
    calls: [],
    handlers,
    callsOf: (name) => fake.calls.filter((c) => c.name === name).map((c) => c.args),
  };
  window.__LUMAPOST__ = {
    invoke(name, args) {
      // Round-trip through JSON, as the real channel does, so dropped undefined members show.
      const sent = JSON.parse(JSON.stringify(args)) as Record<string, unknown>;
      fake.calls.push({ name, args: sent });
      if (!(name in fake.handlers)) return Promise.reject(`Command ${name} not found`);
      const handler = fake.handlers[name];
      try {
        return Promise.resolve(typeof handler === 'function' ? handler(sent) : handler);
      } catch (reason) {
        return Promise.reject(reason);
      }
    },
  };
  return fake;
}

/** A command error record as the back end writes it. */
export const commandError = (code: string, messageKey: string, detailSafe: string | null = null, retryable = false) => ({
  code,
  messageKey,
  retryable,
  detailSafe,
});

/** A handler that rejects every call with `commandError(...args)`. */
export const failsWith =
  (...args: Parameters<typeof commandError>) =>
  () => {
    throw commandError(...args);
  };
