import { afterEach, beforeEach, describe, expect, it } from 'vitest';
import { watchModalDialogs } from './modalFocus';

const nextFrame = () => new Promise((resolve) => requestAnimationFrame(() => resolve(undefined)));
const settle = async () => {
  await Promise.resolve();
  await nextFrame();
};

describe('modal dialog watcher', () => {
  let stop: () => void;
  beforeEach(() => {
    document.body.innerHTML = '<button id="opener">open</button>';
    stop = watchModalDialogs();
  });
  afterEach(() => {
    stop();
    document.body.innerHTML = '';
  });

  function openDialog(inner: string) {
    const dialog = document.createElement('div');
    dialog.setAttribute('role', 'dialog');
    dialog.setAttribute('aria-modal', 'true');
    dialog.innerHTML = inner;
    document.body.append(dialog);
    return dialog;
  }

  it('locks scrolling, focuses the first usable field, cycles Tab and restores focus', async () => {
    const opener = document.getElementById('opener') as HTMLButtonElement;
    opener.focus();
    const dialog = openDialog(
      '<input type="hidden"><button disabled>x</button><span aria-hidden="true"><button>hidden</button></span>' +
        '<input id="first"><button id="last">ok</button>',
    );
    await settle();
    expect(document.body.style.overflow).toBe('hidden');
    expect(document.activeElement?.id).toBe('first');

    (document.getElementById('last') as HTMLElement).focus();
    document.dispatchEvent(new KeyboardEvent('keydown', { key: 'Tab', bubbles: true }));
    expect(document.activeElement?.id).toBe('first');
    document.dispatchEvent(new KeyboardEvent('keydown', { key: 'Tab', shiftKey: true, bubbles: true }));
    expect(document.activeElement?.id).toBe('last');

    dialog.remove();
    await settle();
    expect(document.body.style.overflow).toBe('');
    expect(document.activeElement).toBe(opener);
  });

  it('takes the first marked or usable element in document order, else to the dialog itself', async () => {
    openDialog('<p>intro</p><p data-dialog-initial-focus tabindex="-1" id="marked">b</p><button>a</button>');
    await settle();
    expect(document.activeElement?.id).toBe('marked');
    document.body.innerHTML = '';
    await settle();
    openDialog('<button id="a">a</button><p data-dialog-initial-focus tabindex="-1">b</p>');
    await settle();
    expect(document.activeElement?.id).toBe('a');
    document.body.innerHTML = '';
    await settle();
    const empty = openDialog('<p>nothing to focus</p>');
    await settle();
    expect(document.activeElement).toBe(empty);
  });
});
