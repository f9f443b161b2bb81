import { ActionIcon, AppShell, Group, Text, UnstyledButton } from '@mantine/core';
import { useMediaQuery } from '@mantine/hooks';
import { IconMenu2 } from '@tabler/icons-react';
import { useQueryClient } from '@tanstack/react-query';
import { Suspense, useEffect, useRef, useState } from 'react';
import { useApp } from '@/lib/app-context';
import type { RouteName } from '@/config/route-names';
import { compactNavigation, routes, warmFirstPages } from '@/app/routes';
import type { EffectiveTheme } from '@/app/theme';
import { useContactSyncPoll } from '@/pages/contacts/hooks/use-contact-sync-poll';
import { SectionBoundary } from '@/components/section-boundary';
import { useI18n } from '@/i18n/I18nProvider';
import { NotificationBell } from '@/pages/notifications/components/notification-bell';
import { Sidebar } from './Sidebar';
import { AccountSwitcher } from '@/pages/accounts/components/account-switcher';
import { LanguageSelect, ThemeButton } from './TopBarControls';
import classes from './Shell.module.css';

/** Windows this wide or narrower get the drawer and the compact bottom navigation. */
export const NARROW_MAX_WIDTH = 760;
/** The frame's fixed bars, in pixels; pages keep sticky parts clear of them (--app-shell-*-offset). */
const HEADER_HEIGHT = 56;
const SIDEBAR_WIDTH = 248;
const COMPACT_NAV_HEIGHT = 60;

export function AppShellLayout({ theme }: { theme: EffectiveTheme }) {
  const { t } = useI18n();
  const { route, setRoute } = useApp();
  const client = useQueryClient();
  const narrow = useMediaQuery(`(max-width: ${NARROW_MAX_WIDTH}px)`, false, { getInitialValueInEffect: false }) ?? false;
  const [menuOpen, setMenuOpen] = useState(false);
  const menuButton = useRef<HTMLButtonElement>(null);
  const closeButton = useRef<HTMLButtonElement>(null);
  const content = useRef<HTMLElement>(null);
  const firstRoute = useRef(true);

  useContactSyncPoll();

  // Once the frame has shown, the first answers of the pages users open first are asked for.
  useEffect(() => warmFirstPages(client), [client]);

  useEffect(() => {
    if (firstRoute.current) {
      firstRoute.current = false;
      return;
    }
    content.current?.focus();
  }, [route]);

  useEffect(() => {
    if (!narrow) setMenuOpen(false);
  }, [narrow]);

  useEffect(() => {
    if (!menuOpen) return;
    closeButton.current?.focus();
    const onKey = (event: KeyboardEvent) => {
      if (event.key === 'Escape') closeMenu();
    };
    window.addEventListener('keydown', onKey);
    return () => window.removeEventListener('keydown', onKey);
  }, [menuOpen]);

  const closeMenu = () => {
    setMenuOpen(false);
    menuButton.current?.focus();
  };

  const navigate = (next: RouteName) => {
    if (next !== route) routes[next].prefetch?.(client);
    setRoute(next);
    if (menuOpen) closeMenu();
  };

  const Page = routes[route].page;

  // A fixed frame: the top bar, the sidebar and the compact navigation stay put while the page
  // scrolls under them. On narrow windows the sidebar is a drawer of its own, not an AppShell navbar.
  const sidebar = <Sidebar ref={closeButton} route={route} onNavigate={navigate} narrow={narrow} open={menuOpen} onClose={closeMenu} />;
  return (
    <AppShell
      header={{ height: HEADER_HEIGHT }}
      navbar={narrow ? undefined : { width: SIDEBAR_WIDTH, breakpoint: 0 }}
      footer={narrow ? { height: COMPACT_NAV_HEIGHT } : undefined}
      padding={narrow ? 'sm' : 'lg'}
    >
      <a href="#main-content" className={classes.skipLink}>
        {t('accessibility.skipToContent')}
      </a>
      {narrow ? sidebar : <AppShell.Navbar withBorder>{sidebar}</AppShell.Navbar>}
      {narrow && menuOpen ? (
        <button type="button" className={classes.backdrop} aria-label={t('nav.closeMenu')} onClick={closeMenu} />
      ) : null}
      <AppShell.Header className={classes.topBar}>
        {narrow ? (
          <ActionIcon
            ref={menuButton}
            variant="default"
            size="lg"
            aria-label={t('common.more')}
            aria-expanded={menuOpen}
            onClick={() => setMenuOpen(true)}
          >
            <IconMenu2 size={18} />
          </ActionIcon>
        ) : null}
        <AccountSwitcher />
        <Group gap="xs" ml="auto" wrap="nowrap">
          <NotificationBell />
          <LanguageSelect />
          <ThemeButton effective={theme} />
        </Group>
      </AppShell.Header>
      <AppShell.Main
        id="main-content"
        ref={content}
        tabIndex={-1}
        className={classes.content}
        aria-label={t(routes[route].labelKey)}
        data-narrow={narrow || undefined}
      >
        <SectionBoundary resetKeys={[route]}>
          {/* One boundary per route: a boundary kept across routes holds the last page hidden, with
              its state, while the next page's code loads, and coming straight back would revive
              edits the user discarded. */}
          <Suspense key={route} fallback={<Text role="status">{t('common.loading')}</Text>}>
            <Page />
          </Suspense>
        </SectionBoundary>
      </AppShell.Main>
      {narrow ? (
        <AppShell.Footer component="nav" className={classes.compactNav} aria-label={t('nav.mobileNavigation')}>
          {compactNavigation.map(({ route: target, labelKey }) => {
            const Icon = routes[target].icon;
            return (
              <UnstyledButton
                key={target}
                p="xs"
                className={classes.compactItem}
                onClick={() => navigate(target)}
                aria-current={route === target ? 'page' : undefined}
              >
                <Group gap={2} justify="center" style={{ flexDirection: 'column' }}>
                  <Icon size={20} aria-hidden />
                  <Text size="xs">{t(labelKey)}</Text>
                </Group>
              </UnstyledButton>
            );
          })}
        </AppShell.Footer>
      ) : null}
    </AppShell>
  );
}
