import { MantineProvider } from '@mantine/core';
import { Notifications } from '@mantine/notifications';
import { useEffect, useState } from 'react';
import { commandClient } from '@/lib/commands/client';
import { toAppClientError } from '@/lib/commands/errors';
import { startupFailureTexts } from '@/lib/errorDisplay';

export function App() {
  const [state, setState] = useState<string>('Loading local workspace…');
  useEffect(() => {
    commandClient.bootstrap().then(
      (snapshot) => setState(snapshot.workspaceName),
      (error: unknown) => setState(startupFailureTexts(toAppClientError(error)).message),
    );
  }, []);
  return (
    <MantineProvider>
      <Notifications />
      <p role="status">{state}</p>
    </MantineProvider>
  );
}
