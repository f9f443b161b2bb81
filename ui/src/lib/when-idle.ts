// Work that must not hold up what the window is doing runs when the window is first idle. WebKit
// may lack requestIdleCallback; a zero timeout then runs it after the current task.

/** Runs `work` when the window is next idle; the returned function cancels it if it has not run. */
export function whenIdle(work: () => void): () => void {
  if (typeof window.requestIdleCallback === 'function') {
    const handle = window.requestIdleCallback(work);
    return () => window.cancelIdleCallback(handle);
  }
  const handle = window.setTimeout(work, 0);
  return () => window.clearTimeout(handle);
}
