// Renders the occasions page inside the providers the frame gives it.
import type { RouteName } from '@/config/route-names';
import type { BootstrapSnapshot } from '@/lib/commands/types';
import { renderInFrame } from '@/test/render-page';
import { OccasionsPage } from '../OccasionsPage';

export const twoAccounts = (): Partial<BootstrapSnapshot> => ({
  accountContext: { activeAccountId: 'acc-a', accountScope: 'active' },
  accounts: [
    { id: 'acc-a', displayName: 'Kedai A', connectionState: 'connected' },
    { id: 'acc-b', displayName: 'Kedai B', connectionState: 'connected' },
  ],
});

export function renderOccasionsPage(over: Partial<BootstrapSnapshot> = twoAccounts(), onRoute: (route: RouteName) => void = () => {}) {
  return renderInFrame(<OccasionsPage />, { route: 'occasions', snapshot: over, setRoute: onRoute });
}
