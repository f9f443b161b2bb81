// Renders a component inside the providers the frame gives every page (theme, catalogues and a
// fresh query cache), for panels that do not read the application context.
import { MantineProvider } from '@mantine/core';
import { render } from '@testing-library/react';
import type { ReactElement } from 'react';
import { I18nProvider } from '@/i18n/I18nProvider';
import { QueryProvider } from '@/lib/query-client';

export function renderWithProviders(ui: ReactElement, locale = 'en') {
  return render(
    <I18nProvider locale={locale}>
      <MantineProvider env="test">
        <QueryProvider>{ui}</QueryProvider>
      </MantineProvider>
    </I18nProvider>,
  );
}
