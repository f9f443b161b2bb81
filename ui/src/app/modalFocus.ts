// Document-wide handling of modal dialogs, whoever draws them: while one is open the page
// behind does not scroll, focus moves into the topmost dialog and Tab stays inside it; when the
// last one closes, focus returns to where it was.

const MODAL_SELECTOR = '[role="dialog"][aria-modal="true"], [role="alertdialog"][aria-modal="true"]';
const FOCUSABLE =
  '[data-dialog-initial-focus], input:not([type="hidden"]):not(:disabled), textarea:not(:disabled), ' +
  'select:not(:disabled), button:not(:disabled), a[href], [tabindex]:not([tabindex="-1"])';

const isShown = (el: Element) => !el.closest('[hidden], [aria-hidden="true"]');

function focusables(dialog: Element): HTMLElement[] {
  // Sorted explicitly: not every DOM implementation returns selector groups in document order.
  return [...dialog.querySelectorAll<HTMLElement>(FOCUSABLE)]
    .filter(isShown)
    .sort((a, b) => (a.compareDocumentPosition(b) & Node.DOCUMENT_POSITION_FOLLOWING ? -1 : 1));
}

/** Installs the watcher on the document; returns its removal. */
export function watchModalDialogs(doc: Document = document): () => void {
  const win = doc.defaultView ?? window;
  let open = false;
  let returnFocus: HTMLElement | null = null;
  let savedOverflow = '';
  let savedPadding = '';
  let frame = 0;

  const topmost = () => {
    const dialogs = [...doc.querySelectorAll<HTMLElement>(MODAL_SELECTOR)].filter(isShown);
    return dialogs[dialogs.length - 1] ?? null;
  };

  const focusInto = (dialog: HTMLElement) => {
    if (dialog.contains(doc.activeElement)) return;
    const target = focusables(dialog)[0] ?? dialog;
    if (target === dialog && !dialog.hasAttribute('tabindex')) dialog.setAttribute('tabindex', '-1');
    target.focus();
  };

  const update = () => {
    const dialog = topmost();
    if (dialog && !open) {
      open = true;
      returnFocus = doc.activeElement instanceof win.HTMLElement ? doc.activeElement : null;
      const scrollBar = win.innerWidth - doc.documentElement.clientWidth;
      savedOverflow = doc.body.style.overflow;
      savedPadding = doc.body.style.paddingRight;
      const padding = parseFloat(win.getComputedStyle(doc.body).paddingRight) || 0;
      doc.body.style.overflow = 'hidden';
      if (scrollBar > 0) doc.body.style.paddingRight = `${padding + scrollBar}px`;
    } else if (!dialog && open) {
      open = false;
      doc.body.style.overflow = savedOverflow;
      doc.body.style.paddingRight = savedPadding;
      returnFocus?.focus();
      returnFocus = null;
    }
    if (dialog) {
      win.cancelAnimationFrame(frame);
      frame = win.requestAnimationFrame(() => focusInto(dialog));
    }
  };

  const onKey = (event: KeyboardEvent) => {
    if (event.key !== 'Tab' || !open) return;
    const dialog = topmost();
    if (!dialog) return;
    const items = focusables(dialog);
    if (items.length === 0) {
      event.preventDefault();
      dialog.focus();
      return;
    }
    const first = items[0];
    const last = items[items.length - 1];
    const active = doc.activeElement;
    if (event.shiftKey && (active === first || !dialog.contains(active))) {
      event.preventDefault();
      last.focus();
    } else if (!event.shiftKey && (active === last || !dialog.contains(active))) {
      event.preventDefault();
      first.focus();
    }
  };

  const observer = new win.MutationObserver(update);
  observer.observe(doc.body, {
    childList: true,
    subtree: true,
    attributes: true,
    attributeFilter: ['role', 'aria-modal', 'hidden', 'aria-hidden'],
  });
  doc.addEventListener('keydown', onKey, true);
  update();
  return () => {
    observer.disconnect();
    doc.removeEventListener('keydown', onKey, true);
    win.cancelAnimationFrame(frame);
  };
}
