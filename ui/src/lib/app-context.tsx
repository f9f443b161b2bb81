// What the frame hands every page: the start-up snapshot, the route and the frame's own actions.
// The frame provides it (app/AppProvider.tsx); pages read it with useApp and never import the frame.
import { createContext, useContext, type ReactNode } from 'react';
import type { RouteName } from '@/config/route-names';
import type { BootstrapSnapshot, Preferences } from '@/lib/commands/types';

export interface AppContextValue {
  snapshot: BootstrapSnapshot;
  route: RouteName;
  setRoute: (route: RouteName) => void;
  savePreferences: (preferences: Preferences) => Promise<void>;
  saveAccountContext: (input: { activeAccountId: string | null; accountScope: string }) => Promise<void>;
  refresh: () => Promise<void>;
  lockApp: () => Promise<void>;
}

const AppContext = createContext<AppContextValue | null>(null);

export function AppContextProvider({ value, children }: { value: AppContextValue; children: ReactNode }) {
  return <AppContext.Provider value={value}>{children}</AppContext.Provider>;
}

export function useApp(): AppContextValue {
  const value = useContext(AppContext);
  if (!value) throw new Error('useApp must be used inside AppProvider');
  return value;
}
