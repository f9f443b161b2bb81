import { ActionIcon, Divider, Group, NavLink, Stack, Text } from '@mantine/core';
import { IconX } from '@tabler/icons-react';
import { forwardRef } from 'react';
import { useI18n } from '@/i18n/I18nProvider';
import { BrandMark } from '@/app/screens/BrandMark';
import type { RouteName } from '@/config/route-names';
import { navigationGroups, routes } from '@/app/routes';
import classes from './Shell.module.css';

export interface SidebarProps {
  route: RouteName;
  onNavigate: (route: RouteName) => void;
  /** Narrow windows show the sidebar as a drawer; false by default. */
  narrow?: boolean;
  /** Whether the narrow-window drawer is open; false by default. */
  open?: boolean;
  onClose?: () => void;
}

export const Sidebar = forwardRef<HTMLButtonElement, SidebarProps>(function Sidebar(
  { route, onNavigate, narrow = false, open = false, onClose },
  closeRef,
) {
  const { t } = useI18n();
  return (
    <nav
      className={classes.sidebar}
      aria-label={t('nav.primaryNavigation')}
      data-narrow={narrow || undefined}
      data-open={open || undefined}
      aria-hidden={narrow && !open ? true : undefined}
    >
      <Group justify="space-between">
        <Group gap="xs">
          <BrandMark size={32} alt={t('app.name')} />
          <Text fw={700}>{t('app.name')}</Text>
        </Group>
        {narrow ? (
          <ActionIcon ref={closeRef} variant="subtle" aria-label={t('common.close')} onClick={onClose}>
            <IconX size={18} />
          </ActionIcon>
        ) : null}
      </Group>
      <Stack gap="md">
        {navigationGroups.map((group, index) => (
          <div key={index}>
            {group.separated ? <Divider mb="sm" /> : null}
            {group.headingKey ? <p className={classes.groupHeading}>{t(group.headingKey)}</p> : null}
            <ul className={classes.navList}>
              {group.items.map((name) => {
                const { labelKey, icon: Icon } = routes[name];
                return (
                  <li key={name}>
                    <NavLink
                      component="button"
                      label={t(labelKey)}
                      leftSection={<Icon size={18} aria-hidden />}
                      active={route === name}
                      aria-current={route === name ? 'page' : undefined}
                      onClick={() => onNavigate(name)}
                    />
                  </li>
                );
              })}
            </ul>
          </div>
        ))}
      </Stack>
    </nav>
  );
});
