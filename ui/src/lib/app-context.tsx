// What the frame hands every page: the start-up snapshot, the route and the frame's own actions.
// The frame provides it (app/AppProvider.tsx); pages read it with useApp and never import the frame.
import { createContext, useContext, type ReactNode } from 'react';
import type { RouteName } from '@/config/route-names';
import type { BootstrapSnapshot, Preferences } from '@/lib/commands/types';

export interface AppContextValue {
  snapshot: BootstrapSnapshot;
  route: RouteName;
  /** Shows another route; while a leave warning is set, the frame first asks whether to leave. */
  setRoute: (route: RouteName) => void;
  /** Sets (or, with null, clears) the question asked before the route changes: unsaved work. */
  setLeaveWarning: (text: string | null) => void;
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
