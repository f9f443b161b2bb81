// Renders the templates page inside the providers the frame gives it, with a given active account.
import type { BootstrapSnapshot } from '@/lib/commands/types';
import { renderInFrame } from '@/test/render-page';
import { TemplatesPage } from '../TemplatesPage';

const active = (activeAccountId: string | null): Partial<BootstrapSnapshot> => ({
  accountContext: { activeAccountId, accountScope: 'active' },
});

/** The page and a way to re-render it with another active account. */
export function renderTemplatesPage(activeAccountId: string | null = 'acc-a') {
  const view = renderInFrame(<TemplatesPage />, { route: 'templates', snapshot: active(activeAccountId) });
  return { ...view, switchAccount: (id: string | null) => view.rerenderWith(active(id)) };
}
