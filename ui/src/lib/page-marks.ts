// Moments of the window's start that matter to the people waiting on them, set as performance
// marks: the browser's own tools show them, and the desktop shell's benchmark build prints them.

/** The first row of the contact list is in the document. */
export const FIRST_CONTACT_ROW = 'lumapost:first-contact-row';

const made = new Set<string>();

/** Sets the mark `name` the first time it is reached in this page's life, never again. */
export function markOnce(name: string): void {
  if (made.has(name)) return;
  made.add(name);
  // A browser without the User Timing interface is timed by other means.
  if (typeof performance.mark === 'function') performance.mark(name);
}
