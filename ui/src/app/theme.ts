import { useMediaQuery } from '@mantine/hooks';
import { useEffect } from 'react';

export type EffectiveTheme = 'light' | 'dark';

/** The theme in effect: "system" follows the operating system's colour scheme as it changes. */
export function useEffectiveTheme(preference: string): EffectiveTheme {
  const systemDark = useMediaQuery('(prefers-color-scheme: dark)', false, { getInitialValueInEffect: false });
  const effective: EffectiveTheme =
    preference === 'light' || preference === 'dark' ? preference : systemDark ? 'dark' : 'light';
  useEffect(() => {
    document.documentElement.setAttribute('data-theme', effective);
    document.documentElement.style.colorScheme = effective;
  }, [effective]);
  return effective;
}
