// The settings sections in list order. Sections filled by other features show their title until
// those features add their panels.
import {
  IconAdjustments,
  IconInfoCircle,
  IconLanguage,
  IconPalette,
  IconPlugConnected,
  IconRefresh,
  IconShieldLock,
  IconSparkles,
  type Icon,
} from '@tabler/icons-react';

export type SectionId = 'general' | 'appearance' | 'language' | 'security' | 'ai' | 'integration' | 'update' | 'about';

export interface SectionDef {
  id: SectionId;
  labelKey: string;
  icon: Icon;
  /** True for the sections that edit the preferences and so show the save button. */
  editsPreferences: boolean;
}

export const sections: SectionDef[] = [
  { id: 'general', labelKey: 'settings.general', icon: IconAdjustments, editsPreferences: true },
  { id: 'appearance', labelKey: 'settings.appearance', icon: IconPalette, editsPreferences: true },
  { id: 'language', labelKey: 'settings.language', icon: IconLanguage, editsPreferences: true },
  { id: 'security', labelKey: 'settings.security', icon: IconShieldLock, editsPreferences: false },
  { id: 'ai', labelKey: 'ai.settings.nav', icon: IconSparkles, editsPreferences: false },
  { id: 'integration', labelKey: 'settings.integration', icon: IconPlugConnected, editsPreferences: false },
  { id: 'update', labelKey: 'settings.update', icon: IconRefresh, editsPreferences: false },
  { id: 'about', labelKey: 'settings.about', icon: IconInfoCircle, editsPreferences: false },
];
