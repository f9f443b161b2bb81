import '@mantine/core/styles.css';
import '@mantine/notifications/styles.css';
import { StrictMode } from 'react';
import { createRoot } from 'react-dom/client';
import { App } from '@/app/App';
import { captureLaunchToken } from '@/lib/commands/bridge';

captureLaunchToken();

const root = document.getElementById('root');
if (!root) throw new Error('Lumapost root element is missing');
createRoot(root).render(
  <StrictMode>
    <App />
  </StrictMode>,
);
