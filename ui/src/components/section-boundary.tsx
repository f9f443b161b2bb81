// Keeps a fault inside one section: a section whose rendering throws shows a short failure line
// with Retry in its place, and the rest of the window goes on working.
import { Alert, Button } from '@mantine/core';
import type { ReactNode } from 'react';
import { ErrorBoundary, type FallbackProps } from 'react-error-boundary';
import { useI18n } from '@/i18n/I18nProvider';

function SectionFailure({ resetErrorBoundary }: FallbackProps) {
  const { t } = useI18n();
  return (
    <Alert color="red" role="alert" title={t('errors.title')}>
      {t('errors.internal')}
      <div>
        <Button mt="sm" size="xs" variant="default" onClick={resetErrorBoundary}>
          {t('common.retry')}
        </Button>
      </div>
    </Alert>
  );
}

export interface SectionBoundaryProps {
  /** A change of any of these values renders the section afresh after a failure; none by default. */
  resetKeys?: unknown[];
  children: ReactNode;
}

export function SectionBoundary({ resetKeys, children }: SectionBoundaryProps) {
  return (
    <ErrorBoundary FallbackComponent={SectionFailure} resetKeys={resetKeys}>
      {children}
    </ErrorBoundary>
  );
}
SectionBoundary.displayName = 'Lumapost/SectionBoundary';
