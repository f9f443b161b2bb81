// The settings page: a section list beside the chosen section's panel. The editing sections share
// one set of edits that survives a change of section; leaving the route with edits asks first.
import { Alert, Button, Grid, NavLink, Paper, Stack, Text, Title } from '@mantine/core';
import { IconDeviceFloppy } from '@tabler/icons-react';
import { useEffect, useState, type ReactNode } from 'react';
import { useApp } from '@/lib/app-context';
import { PageHeader } from '@/components/PageHeader';
import { SectionBoundary } from '@/components/section-boundary';
import { useI18n } from '@/i18n/I18nProvider';
import type { Preferences } from '@/lib/commands/types';
import { saveEditedPreferences, type PreferenceEdits } from './api/save-edited-preferences';
import { AboutSection } from './components/AboutSection';
import { AppearanceSection } from './components/AppearanceSection';
import { GeneralSection } from './components/GeneralSection';
import { LanguageSection } from './components/LanguageSection';
import { sections, type SectionId } from './sections';

type SaveStatus = 'idle' | 'saving' | 'saved' | 'error';

export function SettingsPage() {
  const { t } = useI18n();
  const { snapshot, savePreferences, setLeaveWarning } = useApp();
  const [selected, setSelected] = useState<SectionId>('general');
  // Only the members the user changed; the rest always read from the stored preferences.
  const [edits, setEdits] = useState<PreferenceEdits>({});
  const [status, setStatus] = useState<SaveStatus>('idle');

  const working: Preferences = { ...snapshot.preferences, ...edits };
  // An edit put back to the stored value is no change: Save stays off until something differs.
  const changed = (Object.keys(edits) as Array<keyof Preferences>).some((k) => edits[k] !== snapshot.preferences[k]);
  const leaveWarning = changed ? t('settings.leaveWarning') ?? null : null;
  useEffect(() => {
    setLeaveWarning(leaveWarning);
    if (!leaveWarning) return;
    // A reload or a closed browser tab would drop the edits too; the browser asks in its own words.
    const onUnload = (event: BeforeUnloadEvent) => event.preventDefault();
    window.addEventListener('beforeunload', onUnload);
    return () => {
      window.removeEventListener('beforeunload', onUnload);
      setLeaveWarning(null);
    };
  }, [leaveWarning, setLeaveWarning]);

  const onChange = (edit: PreferenceEdits) => {
    setEdits((current) => ({ ...current, ...edit }));
    setStatus('idle');
  };

  const save = async () => {
    setStatus('saving');
    try {
      await saveEditedPreferences(edits, savePreferences);
      setEdits({});
      setStatus('saved');
    } catch {
      setStatus('error');
    }
  };

  const section = sections.find((s) => s.id === selected) ?? sections[0];
  let panel: ReactNode;
  if (selected === 'general') panel = <GeneralSection working={working} onChange={onChange} />;
  else if (selected === 'appearance') panel = <AppearanceSection working={working} onChange={onChange} />;
  else if (selected === 'language') panel = <LanguageSection working={working} onChange={onChange} />;
  else if (selected === 'about') panel = <AboutSection />;
  else
    panel = (
      <Title order={2} size="h3">
        {t(section.labelKey)}
      </Title>
    );

  return (
    <>
      <PageHeader
        title={t('settings.title')}
        subtitle={t('settings.subtitle')}
        actions={
          section.editsPreferences ? (
            <Button
              leftSection={<IconDeviceFloppy size={18} aria-hidden />}
              disabled={status === 'saving' || !changed}
              onClick={() => void save()}
            >
              {t('common.save')}
            </Button>
          ) : null
        }
      />
      <Grid>
        <Grid.Col span={{ base: 12, sm: 4, md: 3 }}>
          <nav aria-label={t('settings.sections')}>
            {sections.map(({ id, labelKey, icon: Icon }) => (
              <NavLink
                key={id}
                component="button"
                label={t(labelKey)}
                leftSection={<Icon size={18} aria-hidden />}
                active={id === selected}
                aria-current={id === selected ? 'page' : undefined}
                onClick={() => setSelected(id)}
              />
            ))}
          </nav>
        </Grid.Col>
        <Grid.Col span={{ base: 12, sm: 8, md: 9 }}>
          <Paper withBorder p="lg">
            <Stack gap="md">
              <SectionBoundary resetKeys={[selected]}>{panel}</SectionBoundary>
              {section.editsPreferences && status === 'saved' ? (
                <Text role="status" c="green">
                  {t('settings.saved')}
                </Text>
              ) : null}
              {section.editsPreferences && status === 'error' ? (
                <Alert color="red" role="alert">
                  {t('settings.saveFailed')}
                </Alert>
              ) : null}
            </Stack>
          </Paper>
        </Grid.Col>
      </Grid>
    </>
  );
}
