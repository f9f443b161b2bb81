import { Alert } from '@mantine/core';
import type { ReactNode } from 'react';

/** The red alert for a failed call, announced to screen readers; nothing while there is no message. */
export function ErrorAlert({ message }: { message: ReactNode }) {
  if (!message) return null;
  return (
    <Alert color="red" role="alert">
      {message}
    </Alert>
  );
}
