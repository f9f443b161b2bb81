// After a refused submit, the first field in error comes into view and takes focus, so a long or
// scrolled form never seems to ignore the click.

/** Scrolls to and focuses the first control marked invalid inside `container`; false when none is. */
export function focusFirstError(container: HTMLElement | null): boolean {
  const field = container?.querySelector<HTMLElement>('[aria-invalid="true"]');
  if (!field) return false;
  field.scrollIntoView({ block: 'center' });
  field.focus({ preventScroll: true });
  return true;
}
