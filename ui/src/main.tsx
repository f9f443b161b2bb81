import '@mantine/core/styles.css';
import '@mantine/notifications/styles.css';
import { StrictMode } from 'react';
import { createRoot } from 'react-dom/client';
import { App } from '@/app/App';
import { getSecurityStatus } from '@/app/api/get-security-status';
import { preloadFirstPages } from '@/app/routes';
import { captureLaunchToken } from '@/lib/commands/bridge';

captureLaunchToken();

// The first call leaves before React's first render, and the most visited pages' code loads
// meanwhile: neither waits for the other, nor for the frame.
const firstStatus = getSecurityStatus();
firstStatus.catch(() => undefined);

const root = document.getElementById('root');
if (!root) throw new Error('Lumapost root element is missing');
createRoot(root).render(
  <StrictMode>
    <App firstStatus={firstStatus} />
  </StrictMode>,
);
preloadFirstPages();
