import type { Preferences } from '@/lib/commands/types';

/** What an editing section receives: the working copy and a setter of one or more members. */
export interface SectionProps {
  working: Preferences;
  onChange: (edit: Partial<Preferences>) => void;
}
