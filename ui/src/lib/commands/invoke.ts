import { currentBridge } from './bridge';
import { fromRejection } from './errors';

/** Hands one call to the bridge unchanged and returns its promise. */
export function invokeCommand(name: string, args: object = {}, options?: unknown): Promise<unknown> {
  return currentBridge().invoke(name, args, options);
}

/** Calls a command; every failure becomes an AppClientError. */
export async function callCommand<T>(name: string, args: object = {}): Promise<T> {
  try {
    return (await invokeCommand(name, args)) as T;
  } catch (reason) {
    throw fromRejection(reason);
  }
}
