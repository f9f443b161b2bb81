import '@mantine/core/styles.css';
import '@mantine/notifications/styles.css';
import { bootstrapApp } from '@/app/api/bootstrap-app';
import { getSecurityStatus } from '@/app/api/get-security-status';
import { captureLaunchToken } from '@/lib/commands/bridge';

// The entry holds only the first calls: they leave at once and are answered while the frame's
// code (React, Mantine, the pages) is fetched and compiled, which on a cold start takes the
// longest. An unlocked app's snapshot is asked for as soon as the status allows, not after the
// frame's first render.
captureLaunchToken();
const status = getSecurityStatus();
const snapshot = status.then((answer) => (answer.isLocked ? null : bootstrapApp()));
snapshot.catch(() => undefined);

void import('./start-window').then(({ startWindow }) => startWindow({ status, snapshot }));
